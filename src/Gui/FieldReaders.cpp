/*
 * Reads window fields into numbers and refuses bad input. Every refusal goes through
 * RefuseFieldWithMessage, which shows the error box, focuses the control and returns false. Float
 * and parsed readers first try UnchangedStoredNumber and fall back to parsing the trimmed text.
 * ReadOptionalFloatField and ReadGeographicField add the empty-field and angle-range rules on top
 * of those readers.
 */
#include "Gui/FieldReaders.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <limits>

#include "Gui/MessageBoxes.h"
#include "Gui/StoredNumbers.h"
#include "Gui/UiHooks.h"
#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"

namespace Gui {

bool RefuseFieldWithMessage(QWidget *control, const std::string &message)
{
    ErrorBox(message);
    // A null control still gets the error box; only the focus and selection are skipped.
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        // Only a combo box with an editable line edit has text to select; other widgets just take
        // the focus.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
            spin->selectAll();
    }
    return false;
}

bool RefuseField(QWidget *control, const std::string &field, const std::string &expected)
{
    return RefuseFieldWithMessage(control,
                                  FieldRefusal(field, GetTrimmedControlText(control), expected));
}

bool ReadTextField(QWidget *control, const std::function<std::string(const std::string &text)> &read)
{
    const std::string refusal = read(GetTrimmedControlText(control));
    // Relies on short-circuiting: an empty refusal returns true without any message, and any other
    // text returns the false of RefuseFieldWithMessage.
    return refusal.empty() || RefuseFieldWithMessage(control, refusal);
}

bool ReadFloatField(QWidget *control, const std::string &field, double &value)
{
    // The stored-number shortcut comes before parsing, so a field still showing its stored value
    // gives that exact double rather than the rounded text read back.
    if (const std::optional<double> stored = UnchangedStoredNumber(control)) {
        value = *stored;
        return true;
    }
    return ReadTextField(control, [&](const std::string &text) { return NumberRefusal(field, text, "a number", value); });
}

bool ReadIntField(QWidget *control, const std::string &field, int &value)
{
    return ReadIntField(control, field, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

bool ReadIntField(QWidget *control, const std::string &field, int least, int most, int &value)
{
    // Unlike the float readers, integers have no stored-number shortcut; the text is always
    // parsed.
    return ReadTextField(control,
                         [&](const std::string &text) { return WholeNumberRefusal(field, text, least, most, value); });
}

bool ReadOptionalFloatField(QWidget *control, const std::string &field,
                            std::optional<double> &value)
{
    // An empty field is no value; anything else must read as the required field does.
    if (GetTrimmedControlText(control).empty()) {
        // The emptiness test comes before ReadFloatField, so an empty field never reaches the
        // stored-number check or the number refusal.
        value.reset();
        return true;
    }
    double v = 0.0;
    if (!ReadFloatField(control, field, v))
        return false;
    value = v;
    return true;
}

bool ReadParsedField(QWidget *control, const std::string &field, const std::string &expected,
                     const std::function<bool(const std::string &text, double &value)> &parse,
                     double &value)
{
    if (const std::optional<double> stored = UnchangedStoredNumber(control)) {
        value = *stored;
        return true;
    }
    const std::string text = GetTrimmedControlText(control);
    double v = 0.0;
    // An empty text is refused without calling `parse`, and `value` is written only on success, so
    // the caller's variable is untouched after a refusal.
    if (text.empty() || !parse(text, v))
        return RefuseField(control, field, expected);
    value = v;
    return true;
}

bool ReadGeographicField(QWidget *control, const std::string &field, const std::string &expected,
                         const std::function<bool(const std::string &text, double &radians)> &parse,
                         int axis, double &radians)
{
    double v = 0.0;
    if (!ReadParsedField(control, field, expected, parse, v))
        return false;
    // Axis 0 is checked as a latitude; any other axis is checked as a longitude.
    if (!(axis == 0 ? LatitudeInRange(v) : LongitudeInRange(v)))
        return RefuseFieldWithMessage(control, field + ": " + AngleOutOfRangeReason(v, axis));
    radians = v;
    return true;
}

} // namespace Gui
