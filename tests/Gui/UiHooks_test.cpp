/*
 * Tests for the helpers that read text from Qt controls and the field readers built on them.
 * Number fields must parse with "." as the separator and fall back to the caller's default,
 * whatever the locale. Each kind of control must yield the text it shows. Check boxes and item
 * lists must read and fill as expected. When a field reader refuses, it must show an error box
 * that names the field and move the focus to it. Every test first calls EnsureApplication, since
 * the widgets need a QApplication. Each refusal is preceded by QueueMessageBoxAnswer, and
 * LastMessageBox is then read for the box's text and kind.
 */
#include "Gui/UiHooks.h"

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "GuiTestApp.h"
#include "Utils/Stringutils.h"

using namespace Gui;

// Number fields read "." as the separator, ignore blanks around the number and fall back to the
// default for anything that is not a whole number, whatever the user's locale says.
TEST(ControlText, NumberFieldsReadDotDecimalsOnly)
{
    GuiTest::EnsureApplication();
    // The cases rely on "." being the separator: under it "12,5" is not a number and must give the
    // default.
    ForceDotDecimalSeparator();
    QLineEdit edit;
    // Each case gives the text and what each reader must return, with -1 as the default. "-1.5E3"
    // reads as the float -1500 but is not whole-number text, so the int reader gives -1; " +3 "
    // gives 3 to both.
    struct Case {
        const char *text;
        double asFloat; // default -1
        int asInt;      // default -1
    } cases[] = {
        {" 12.5\t", 12.5, -1}, {"-1.5E3", -1500.0, -1}, {"42", 42.0, 42}, {"12,5", -1.0, -1},
        {"", -1.0, -1},        {"  ", -1.0, -1},         {"7 m", -1.0, -1}, {" +3 ", 3.0, 3},
    };
    for (const auto &c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        // Exact equality holds because every expected value is exactly representable as a double.
        EXPECT_EQ(c.asFloat, ControlTextToFloat(&edit, -1.0)) << '"' << c.text << '"';
        EXPECT_EQ(c.asInt, ControlTextToInt(&edit, -1)) << '"' << c.text << '"';
    }
}

TEST(ControlText, ReadsWhatEachKindOfControlShows)
{
    GuiTest::EnsureApplication();
    QLineEdit edit(QStringLiteral("  Höhe  "));
    EXPECT_EQ("Höhe", GetTrimmedControlText(&edit));

    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(QStringLiteral(" 4326 "));
    // The edit text of an editable combo box is read, and the blanks around 4326 are dropped.
    EXPECT_EQ(4326, ControlTextToInt(&combo, 0));

    QSpinBox spin;
    spin.setRange(0, 100);
    spin.setValue(17);
    EXPECT_EQ(17, ControlTextToInt(&spin, 0));

    QLabel label(QStringLiteral("0.25 "));
    EXPECT_EQ(0.25, ControlTextToFloat(&label, 0.0));

    QPlainTextEdit plain(QStringLiteral("\n line one\n"));
    EXPECT_EQ("line one", GetTrimmedControlText(&plain));

    // A widget of no handled kind and a null pointer both read as empty; the float reader then
    // returns its default, 9.0.
    QWidget plainWidget;
    EXPECT_EQ("", GetTrimmedControlText(&plainWidget));
    EXPECT_EQ("", GetTrimmedControlText(nullptr));
    EXPECT_EQ(9.0, ControlTextToFloat(nullptr, 9.0));
}

TEST(ControlText, CheckBoxesAndItemLists)
{
    GuiTest::EnsureApplication();
    QCheckBox box;
    EXPECT_FALSE(IsChecked(&box));
    box.setChecked(true);
    EXPECT_TRUE(IsChecked(&box));
    EXPECT_FALSE(IsChecked(nullptr));

    const std::vector<std::string> texts = {"WGS 84", "ETRS89", "Amersfoort"};
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    // FillStrings replaces the existing "stale" item rather than adding to it, so the count is 3
    // and not 4.
    EXPECT_EQ(3, FillStrings(texts, &combo));
    ASSERT_EQ(3, combo.count());
    EXPECT_EQ(QStringLiteral("WGS 84"), combo.itemText(0));
    EXPECT_EQ(QStringLiteral("Amersfoort"), combo.itemText(2));

    QListWidget list;
    list.addItem(QStringLiteral("stale"));
    EXPECT_EQ(0, FillStrings({}, &list)) << "an empty list empties the control";
    EXPECT_EQ(0, list.count());
    EXPECT_EQ(3, FillStrings(texts, &list));
    EXPECT_EQ(QStringLiteral("ETRS89"), list.item(1)->text());
    // The cast picks the QListWidget overload; a null control gets nothing and reports 0.
    EXPECT_EQ(0, FillStrings(texts, static_cast<QListWidget *>(nullptr)));
}

// A field that does not hold its value stops the reader with a box that names it, and the focus
// goes to it; the value the caller had is left alone.
TEST(FieldReaders, RefuseWithTheFieldNamedAndTheFocusOnIt)
{
    GuiTest::EnsureApplication();
    QWidget window;
    QLineEdit *first = new QLineEdit(&window);
    QLineEdit *second = new QLineEdit(&window);
    window.show();
    first->setFocus();

    second->setText(QStringLiteral("6378x388"));
    double a = 1.0;
    QueueMessageBoxAnswer(MsgResult::Ok);
    // The reader fails and leaves `a` at 1.0; the focus then leaves `first`.
    EXPECT_FALSE(ReadFloatField(second, "Semi-major axis", a));
    EXPECT_EQ(1.0, a);
    EXPECT_EQ("Semi-major axis: \"6378x388\" is not a number", LastMessageBox().text);
    EXPECT_EQ(mkError, LastMessageBox().kind);
    EXPECT_EQ(second, window.focusWidget());

    second->setText(QStringLiteral(" 6378388 "));
    EXPECT_TRUE(ReadFloatField(second, "Semi-major axis", a));
    EXPECT_EQ(6378388.0, a);

    std::optional<double> epoch = 2000.0;
    second->clear();
    // An empty field satisfies the optional reader and clears the optional. The same empty text
    // fails ReadIntField, whose message differs from the "is not a number" form.
    EXPECT_TRUE(ReadOptionalFloatField(second, "Epoch", epoch));
    EXPECT_FALSE(epoch.has_value());
    QueueMessageBoxAnswer(MsgResult::Ok);
    int zone = 0;
    EXPECT_FALSE(ReadIntField(second, "Zone", zone));
    EXPECT_EQ("Zone: a whole number is required", LastMessageBox().text);

    second->setText(QStringLiteral("48 30 xx N"));
    double lat = 0.0;
    QueueMessageBoxAnswer(MsgResult::Ok);
    // The parser decides what is accepted, and the description passed here ends the refusal
    // message.
    EXPECT_FALSE(ReadParsedField(second, "Latitude", "an angle in degree minute second hemisphere",
                                 [](const std::string &t, double &v) {
                                     return TryFieldToFloat(t, v);
                                 },
                                 lat));
    EXPECT_EQ("Latitude: \"48 30 xx N\" is not an angle in degree minute second hemisphere",
              LastMessageBox().text);
    // Leaves no answer queued behind for later boxes.
    ClearNextMessageBoxAnswer();
}
