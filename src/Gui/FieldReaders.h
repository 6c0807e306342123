// Strict reading of the number fields of the windows. A field either holds a whole value (its
// trimmed text is a finite number, or what the caller's parser takes) or the command that reads
// it stops: an error box names the field and quotes its text, the focus goes to the field, and
// the caller computes, saves and writes nothing. Defaults never stand in for what was typed.
// A field that still shows the text a stored value was shown with (StoredNumbers.h) reads as
// that stored value, bit for bit.
//
//     double a = 0.0, f = 0.0;
//     if (!ReadFloatField(SemiMajor, "Semi-major axis", a) || !ReadFloatField(InvFlat, ...))
//         return false;
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace Gui {

// Shows the refusal of the field (`Field: "text" is not <expected>`, see Utils::FieldRefusal),
// moves the focus to the control and selects its text. Always false, so a reader can
// `return RefuseField(...)`.
bool RefuseField(QWidget *control, const std::string &field, const std::string &expected);
// The same with a message of the caller's own (a range check that names the field).
bool RefuseFieldWithMessage(QWidget *control, const std::string &message);

// A field through the caller's reading of its trimmed text (`read` sets the value and gives an
// empty text, or gives the message that refuses the text, naming the field): false after
// RefuseFieldWithMessage for a refusal.
bool ReadTextField(QWidget *control, const std::function<std::string(const std::string &text)> &read);
// A required number: false (after the refusal of Utils::NumberRefusal) for an empty text, one
// that is not a whole finite number, or a number beyond the double's range ("too large").
bool ReadFloatField(QWidget *control, const std::string &field, double &value);
bool ReadIntField(QWidget *control, const std::string &field, int &value);
// A whole number from `least` to `most` (Utils::WholeNumberRefusal): a text that is no whole
// number is refused naming the range (`Deg NDP: "1.5" is not a whole number from 0 to 17`), and
// so is one outside it (`Deg NDP: 85 is not from 0 to 17`); nothing is read then.
bool ReadIntField(QWidget *control, const std::string &field, int least, int most, int &value);
// An optional number: an empty field gives std::nullopt; anything else must be a number.
bool ReadOptionalFloatField(QWidget *control, const std::string &field,
                            std::optional<double> &value);
// A value through the caller's parser (an angle format, a unit): `parse` gets the trimmed text
// and returns false when it does not take it; `expected` names what the field takes.
bool ReadParsedField(QWidget *control, const std::string &field, const std::string &expected,
                     const std::function<bool(const std::string &text, double &value)> &parse,
                     double &value);
// A latitude (`axis` 0) or a longitude (1) through the caller's parser, which gives radians:
// refused as ReadParsedField refuses, and also when the angle lies outside -90..90 or -180..180
// degrees (`Latitude 1: latitude 95.0000000 is outside -90..90 degrees`); nothing is read then.
bool ReadGeographicField(QWidget *control, const std::string &field, const std::string &expected,
                         const std::function<bool(const std::string &text, double &radians)> &parse,
                         int axis, double &radians);

} // namespace Gui
