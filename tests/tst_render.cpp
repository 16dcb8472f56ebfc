// The six signature panels: the tables filled at creation, the rendering and the drawing-panel
// operations it relies on, checked on the panels' memory surfaces.

#include "test_support.h"

#include "app/globals.h"
#include "app/handlers.h"
#include "ids.h"
#include "platform/drawing.h"
#include "platform/units.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <array>
#include <cmath>
#include <optional>

// Lets these types be stored in a QVariant, which is how the columns of the data-driven tests
// below carry them from addColumn to QFETCH.
Q_DECLARE_METATYPE(UnitRef)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<Text>)

namespace {

// The fixture font (tests/fixtures/make_bars_font.py) is drawn at 48 pixels, where one of its
// units is one pixel: lines are 25 pixels high, "l" is 30 pixels wide with a 2-pixel bar at its
// origin, "a", "b" and "c" are 97, 201 and 203 wide with a bar 60 pixels right of their origin,
// and "#" is a block that covers a whole panel.
const Text kBarsFace = "Moji Test Bars";
// 36 points at 96 dots per inch are 36 * 96 / 72 = 48 pixels, the size at which one font unit is
// one pixel.
constexpr int kBarsPoints = 36;
// Height of one line without spacing. The line tests add 2 pixels between lines, so successive
// lines begin 27 rows apart.
constexpr int kBarsLine = 25;
// Keeps the bars of the wide glyphs visible even when a centred name begins left of the panel: a
// start at x = -10 puts the bar at column 50.
constexpr int kBarOffset = 60;

using testing::kPanels;
// The text of this box is drawn on panels 1 to 4.
constexpr UnitRef kChineseName = ids::main::编辑框1;
// The text of this box is drawn on panels 5 and 6.
constexpr UnitRef kEnglishName = ids::main::编辑框2;
// Checked at start, which means white on black; unchecked means black on white. It is only read
// when the panels are rendered.
constexpr UnitRef kInverted = ids::main::选择框1;
// Renders the six panels again from the current contents of the boxes.
constexpr UnitRef kPreview = ids::main::按钮1;

// Rows above this hold the caption alone: the names are centred well below it.
constexpr int kCaptionRows = 22;

// qRgb sets the alpha to 255, so these constants compare equal to what QImage::pixel returns for
// an opaque image.
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// The logical resolution can be fractional, so it is rounded before the exact comparison with 96.
int screenDpi()
{
    return int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

// Snapshots of the six panels in panel order, so list index i belongs to panel i + 1. The deep
// copies keep their pixels when the panels are drawn again, which the before-and-after comparisons
// need.
QList<QImage> surfaces()
{
    QList<QImage> images;
    for (const UnitRef& ref : kPanels)
        images.append(testing::panelOf(ref).surface().copy());
    return images;
}

// The bounding box of the pixels in region that differ from the background.
QRect inkRect(const QImage& image, const QRect& region, QRgb background)
{
    // Starts as a null rectangle and grows by one pixel at a time. If nothing differs from the
    // background it stays null, so callers use isValid() to ask whether there is any ink.
    QRect ink;
    // Clipping lets callers pass a region that reaches past the image, such as one of height 100
    // that begins below the caption.
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ink |= QRect(x, y, 1, 1);
    // Coordinates are those of the whole image, not relative to region.
    return ink;
}

// True when every pixel is a shade between black and white, as antialiased text of one colour
// on the other gives.
bool onlyGreys(const QImage& image)
{
    // A grey has equal red, green and blue. A difference of up to 8 between neighbouring channels
    // is tolerated; subpixel-coloured glyph edges would exceed it.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qGreen(p)) > 8 || std::abs(qGreen(p) - qBlue(p)) > 8)
                return false;
        }
    return true;
}

// The rows where a run of bright pixels begins in one column of a white-on-black picture.
QList<int> runStarts(const QImage& image, int x)
{
    // The result gives the top row of each line of bars crossing column x: with bars 25 high at
    // rows 37 and 64, it is {37, 64}. x must lie inside the image.
    QList<int> starts;
    // Starting outside a run means that a bar touching row 0 is counted too.
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
        const bool bright = qGray(image.pixel(x, y)) > 128;
        if (bright && !inRun)
            starts.append(y);
        inRun = bright;
    }
    return starts;
}

// Finds the left edge of the first glyph bar on row y, or -1 if the row has no bright pixel. The
// row must cross the line of text being checked.
int firstBrightColumn(const QImage& image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) > 128)
            return x;
    return -1;
}

// Types text as key presses that carry it, since QTest's key clicks know ASCII only.
void typeText(UnitRef ref, const QString& text)
{
    for (const QChar c : text) {
        // The character travels in the event's text with an unknown key code, so the edit box
        // inserts it at its cursor as typed input and Chinese characters work like Latin ones.
        QTest::sendKeyEvent(QTest::Press, testing::widgetOf(ref), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, testing::widgetOf(ref), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Presses and releases the left button on the widget, so the program reacts as it would to a user;
// setting the state directly would bypass the mouse handling.
void click(UnitRef ref)
{
    QTest::mouseClick(testing::widgetOf(ref), Qt::LeftButton);
}

QLineEdit& editBox(UnitRef ref)
{
    // The cast is unchecked: ref must name an edit box.
    return *static_cast<QLineEdit*>(testing::widgetOf(ref));
}

// Face and size are two separate property writes, and the other font members stay as they were. At
// 96 dots per inch the result is the 48-pixel font that the fixed pixel positions rely on.
void useBarsFont(UnitRef panel)
{
    WriteUnitProperty(panel, PanelFont, FontFace, kBarsFace);
    WriteUnitProperty(panel, PanelFont, FontSize, kBarsPoints);
}

// Gives panel 1 the fixture typeface and draws all six panels again.
void renderFirstPanelInBars(const Text& name)
{
    // The typeface is changed in the table and not on the panel, because rendering sets each
    // panel's font from fontFaces and would overwrite a direct change. The other faces are carried
    // over unchanged. The table counts from 1.
    std::vector<std::optional<Text>> faces;
    for (int i = 1; i <= fontFaces.count(); ++i)
        faces.push_back(i == 1 ? std::optional<Text>(kBarsFace) : fontFaces.at(i));
    fontFaces.replaceByCopy(faces);
    // The name must be in the box before the rendering below reads it. Panels 2 to 4 show it as
    // well, in their own faces.
    WriteUnitProperty(kChineseName, EditContent, name);
    RenderSignatures();
}

} // namespace

// A macro and not a function, because QSKIP has to return from the test function itself. It stands
// at the top of a test, before anything is changed or compared.
#define REQUIRE_96_DPI()                                                                                               \
    if (screenDpi() != 96)                                                                                             \
    QSKIP("the pixel sizes checked here are those of a 96 dots-per-inch screen")

// Qt Test runs the private slots as tests and calls a slot ending in _data for the rows of its
// namesake. The tests take a newly started main window for granted: "江月" in the Chinese name box,
// the inverted box checked and the panels already drawn. Many change the text, fonts or colours
// and do not put them back, so a new test must not build on what another one left.
class tst_Render : public testing::ProgramTest {
    Q_OBJECT
public:
    tst_Render()
        : ProgramTest(testing::Start::MainWindow)
    {
    }

private slots:
    void initTestCase()
    {
        // Both steps must succeed before the pixel tests run. Without the fixture font Qt would
        // substitute another face, and the expected bar positions would mean nothing.
        const QString font = QFINDTESTDATA("fixtures/bars.ttf");
        QVERIFY(!font.isEmpty());
        QVERIFY(QFontDatabase::addApplicationFont(font) >= 0);
    }

    void tablesAfterCreation()
    {
        // The program's tables are indexed from 1 and kPanels from 0, hence the i - 1 in the loop.
        // The first and last references are also spelled out as numbers, independently of kPanels.
        QCOMPARE(panels.count(), 6);
        QCOMPARE(panels.at(1), (UnitRef { 0x52010001, 0x16010003 }));
        QCOMPARE(panels.at(6), (UnitRef { 0x52010001, 0x1601002d }));
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(panels.at(i), kPanels[std::size_t(i - 1)]);
        QCOMPARE(fontFaces.count(), 6);
        QCOMPARE(fontFaces.at(4), std::optional<Text>("云墨签名体"));
        QCOMPARE(styleNames.count(), 6);
        QCOMPARE(styleNames.at(5), std::optional<Text>("英文签"));
        QCOMPARE(styleNames.at(6), std::optional<Text>("英文签"));
        // Equal captions are two texts of their own.
        QVERIFY(&*styleNames.at(5) != &*styleNames.at(6));
        // The character buffers must differ as well as the optional objects, so the two captions
        // share no storage.
        QVERIFY(styleNames.at(5)->data() != styleNames.at(6)->data());
    }

    void fontsAfterRender()
    {
        REQUIRE_96_DPI();
        for (int i = 1; i <= 6; ++i) {
            // Heights are negative pixel sizes: 36 * 96 / 72 gives -48, and 28 * 96 / 72 = 37.33
            // is rounded to -37. The faces must equal the table entries, since rendering took them
            // from there.
            const rt::LogFont& font = testing::panelOf(kPanels[std::size_t(i - 1)]).logFont();
            QCOMPARE(font.face, *fontFaces.at(i));
            // 36 points on the Chinese panels, 28 on the English ones; the caption font is not kept.
            QCOMPARE(font.height, i <= 4 ? -48 : -37);
            // Zero is the default weight, the value that a font without bold carries.
            QCOMPARE(font.weight, 0);
        }
    }

    void startupPixels()
    {
        for (const UnitRef& ref : kPanels) {
            // The checks split the panel at kCaptionRows: rows 0 to 21 hold the caption and rows
            // 22 to 99 the name, so the ink of one cannot hide a missing other.
            const QImage s = testing::panelOf(ref).surface();
            QCOMPARE(s.size(), QSize(180, 100));
            QVERIFY(onlyGreys(s));
            // Black background: the corners far from the caption and the name are untouched.
            QCOMPARE(s.pixel(0, 99), kBlack);
            QCOMPARE(s.pixel(179, 99), kBlack);
            QCOMPARE(s.pixel(179, 0), kBlack);
            // The caption starts near (5, 5), and nothing is drawn above or left of that point.
            const QRect caption = inkRect(s, QRect(0, 0, 180, kCaptionRows), kBlack);
            // Validity comes first, because the edges of a null rectangle say nothing about where
            // the caption is.
            QVERIFY(caption.isValid());
            QVERIFY2(caption.left() >= 5 && caption.left() <= 10, qPrintable(QString::number(caption.left())));
            QVERIFY2(caption.top() >= 5 && caption.top() <= 12, qPrintable(QString::number(caption.top())));
            QVERIFY(!inkRect(s, QRect(0, 0, 180, 5), kBlack).isValid());
            QVERIFY(!inkRect(s, QRect(0, 0, 5, 100), kBlack).isValid());
            // Antialiased edges are dimmer than the text colour, so the brightest pixel is what
            // shows that white was used.
            QVERIFY(qGray(brightest(s, caption)) > 200);
            // The name is drawn in white about the middle (glyph bearings shift its ink a little).
            const QRect name = inkRect(s, QRect(0, kCaptionRows, 180, 100 - kCaptionRows), kBlack);
            QVERIFY(name.isValid());
            QVERIFY2(std::abs(name.center().x() - 90) <= 8, qPrintable(QString::number(name.center().x())));
            // The vertical tolerance is wider because centring uses the height of the whole line,
            // while the ink fills only part of it.
            QVERIFY2(std::abs(name.center().y() - 50) <= 12, qPrintable(QString::number(name.center().y())));
            QVERIFY(qGray(brightest(s, name)) > 200);
        }
    }

    void previewFollowsInverted()
    {
        // The pictures drawn at start serve as the reference for white on black.
        const QList<QImage> whiteOnBlack = surfaces();
        auto& inverted = *static_cast<QCheckBox*>(testing::widgetOf(kInverted));
        click(kInverted);
        QVERIFY(!inverted.isChecked());
        // Unchecking the box alone must not redraw anything; the new colours appear with the next
        // press of the preview button.
        QCOMPARE(surfaces(), whiteOnBlack);

        click(kPreview);
        const QList<QImage> blackOnWhite = surfaces();
        // The same caption and name areas must now hold ink against white, with at least one pixel
        // close to black.
        for (const QImage& s : blackOnWhite) {
            QVERIFY(onlyGreys(s));
            QCOMPARE(s.pixel(0, 99), kWhite);
            QCOMPARE(s.pixel(179, 99), kWhite);
            QVERIFY(inkRect(s, QRect(0, 0, 180, kCaptionRows), kWhite).isValid());
            QVERIFY(inkRect(s, QRect(0, kCaptionRows, 180, 100 - kCaptionRows), kWhite).isValid());
            QVERIFY(qGray(darkest(s)) < 60);
        }

        click(kInverted);
        QVERIFY(inverted.isChecked());
        click(kPreview);
        // Going back gives the very same pixels, so nothing of the black-on-white drawing survives
        // on the surfaces.
        QCOMPARE(surfaces(), whiteOnBlack);
    }

    void twoPressesGiveIdenticalPanels()
    {
        // Each rendering must begin with a blank surface. Antialiased text drawn over itself gets
        // heavier edges, which the exact image comparison would reveal.
        const QList<QImage> atStart = surfaces();
        click(kPreview);
        const QList<QImage> first = surfaces();
        click(kPreview);
        QCOMPARE(surfaces(), first);
        QCOMPARE(first, atStart);
    }

    void nothingChangesWithoutPreview()
    {
        const QList<QImage> before = surfaces();
        typeText(kChineseName, QStringLiteral("张三"));
        typeText(kEnglishName, QStringLiteral("Ada"));
        // Three clicks leave the box unchecked, the opposite of its starting state, so an unwanted
        // redraw would show as a change of colours and not only of names.
        click(kInverted);
        click(kInverted);
        click(kInverted);
        // Gives a redraw that was merely queued the chance to happen before the comparison.
        QCoreApplication::processEvents();
        // Shows that the keys really arrived, appended to the initial "江月"; otherwise unchanged
        // panels would prove nothing.
        QCOMPARE(editBox(kChineseName).text(), QStringLiteral("江月张三"));
        QCOMPARE(surfaces(), before);
    }

    void emptyNameLeavesTheCaption_data()
    {
        // The affected panels are given as an inclusive range counted from 1.
        QTest::addColumn<UnitRef>("box");
        QTest::addColumn<int>("firstAffected");
        QTest::addColumn<int>("lastAffected");
        QTest::newRow("Chinese name empty") << kChineseName << 1 << 4;
        QTest::newRow("English name empty") << kEnglishName << 5 << 6;
    }
    void emptyNameLeavesTheCaption()
    {
        QFETCH(UnitRef, box);
        QFETCH(int, firstAffected);
        QFETCH(int, lastAffected);
        const QList<QImage> before = surfaces();
        editBox(box).clear();
        click(kPreview);
        const QList<QImage> after = surfaces();
        for (int i = 1; i <= 6; ++i) {
            const QImage& was = before[i - 1];
            const QImage& now = after[i - 1];
            // Panels fed by the other box must be identical pixel for pixel.
            if (i < firstAffected || i > lastAffected) {
                QCOMPARE(now, was);
                continue;
            }
            // The lower edge of the caption is taken from the earlier picture. Rows down to it
            // must be unchanged, and the rows below it must be plain black once the name is gone.
            const int captionBottom = inkRect(was, QRect(0, 0, 180, kCaptionRows), kBlack).bottom();
            QCOMPARE(now.copy(0, 0, 180, captionBottom + 1), was.copy(0, 0, 180, captionBottom + 1));
            QVERIFY(!inkRect(now, QRect(0, captionBottom + 1, 180, 100), kBlack).isValid());
        }
    }

    void nameWithLineBreak()
    {
        REQUIRE_96_DPI();
        // Measured as one line "ll" (60 wide, 25 high), so the name starts at (60, 37).
        renderFirstPanelInBars("l\nl");
        // The start follows from (180 - 60) / 2 = 60 and (100 - 25) / 2 = 37.5, cut to 37. The
        // second line begins 25 + 2 rows lower, at row 64.
        const QImage s = testing::panelOf(kPanels[0]).surface();
        QCOMPARE(runStarts(s, 60), (QList<int> { 37, 37 + kBarsLine + 2 }));
        // Both lines start at the same x: nothing is drawn where a second "l" on the same line would be.
        QCOMPARE(firstBrightColumn(s, 50), 60);
        QCOMPARE(firstBrightColumn(s, 77), 60);
        // The bars cover columns 60 and 61, so everything from column 62 rightwards must be empty.
        // A second "l" on the first line would stand at column 90.
        QVERIFY(!inkRect(s, QRect(62, kCaptionRows, 118, 78), kBlack).isValid());
    }

    void centring_data()
    {
        // The start is (180 - width) / 2 with the fraction dropped towards zero. Three widths are
        // needed to tell this from other roundings: flooring would give -11 for "b", and rounding
        // halves to even would give 42 for "a" and -12 for "c", though it agrees on "b".
        QTest::addColumn<Text>("name");
        QTest::addColumn<int>("x");
        QTest::newRow("97 wide: 41.5 becomes 41") << Text("a") << 41;
        QTest::newRow("201 wide: -10.5 becomes -10") << Text("b") << -10;
        QTest::newRow("203 wide: -11.5 becomes -11") << Text("c") << -11;
    }
    void centring()
    {
        REQUIRE_96_DPI();
        QFETCH(Text, name);
        QFETCH(int, x);
        renderFirstPanelInBars(name);
        const QImage s = testing::panelOf(kPanels[0]).surface();
        // The start itself is not visible, so it is checked through the bar: columns 101, 50 and
        // 49 for the three rows.
        QCOMPARE(firstBrightColumn(s, 50), x + kBarOffset);
        // 25 high in a panel of 100: 37.5 becomes 37.
        QCOMPARE(runStarts(s, x + kBarOffset), QList<int> { 37 });
    }

    void fontSize_data()
    {
        // The expected height is -(points * 96 / 72) rounded to the nearest pixel, so 9 points
        // give -12. Sizes of zero or less give 0, which leaves the height to the font system.
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("height");
        QTest::newRow("caption, 9 points") << 9 << -12;
        QTest::newRow("English name, 28 points") << 28 << -37;
        QTest::newRow("Chinese name, 36 points") << 36 << -48;
        QTest::newRow("1.33 rounds down") << 1 << -1;
        QTest::newRow("2.67 rounds up") << 2 << -3;
        QTest::newRow("zero: the default height") << 0 << 0;
        QTest::newRow("negative: the default height") << -5 << 0;
    }
    void fontSize()
    {
        REQUIRE_96_DPI();
        QFETCH(int, points);
        QFETCH(int, height);
        rt::DrawPanelUnit& panel = testing::panelOf(kPanels[0]);
        WriteUnitProperty(kPanels[0], PanelFont, FontSize, points);
        QCOMPARE(panel.logFont().height, height);
        // With height 0 no particular pixel size was asked for, so there is nothing to compare.
        if (height < 0)
            QCOMPARE(panel.drawingFont().pixelSize(), -height);
    }

    void fontFace_data()
    {
        // A face name may take at most 31 bytes, with a Chinese character counted as two: 15 * 2 +
        // 1 = 31 fits and 16 * 2 = 32 does not. This is not the length of the UTF-8 text, where
        // these characters take three bytes each. A name that is too long is replaced whole by 宋体,
        // not cut short.
        QTest::addColumn<std::optional<Text>>("face");
        QTest::addColumn<Text>("stored");
        const Text cjk15 = "一二三四五六七八九十甲乙丙丁戊";
        QTest::newRow("absent") << std::optional<Text>() << Text("宋体");
        QTest::newRow("empty") << std::optional<Text>("") << Text("宋体");
        QTest::newRow("installed face") << std::optional<Text>(kBarsFace) << kBarsFace;
        QTest::newRow("15 CJK + 1 ASCII = 31 bytes") << std::optional<Text>(cjk15 + "A") << cjk15 + "A";
        QTest::newRow("16 CJK = 32 bytes") << std::optional<Text>(cjk15 + "己") << Text("宋体");
        QTest::newRow("31 ASCII bytes") << std::optional<Text>(Text(31, 'x')) << Text(31, 'x');
        QTest::newRow("32 ASCII bytes") << std::optional<Text>(Text(32, 'x')) << Text("宋体");
        // A face name is never a list of families nor a quoted name: neither finds the fixture font.
        QTest::newRow("comma inside") << std::optional<Text>("Nope, " + kBarsFace) << "Nope, " + kBarsFace;
        QTest::newRow("quotes inside") << std::optional<Text>("\"" + kBarsFace + "\"") << "\"" + kBarsFace + "\"";
    }
    void fontFace()
    {
        QFETCH(std::optional<Text>, face);
        QFETCH(Text, stored);
        rt::DrawPanelUnit& panel = testing::panelOf(kPanels[0]);
        WriteUnitProperty(kPanels[0], PanelFont, FontFace, face);
        QCOMPARE(panel.logFont().face, stored);
        // The drawing font is made anew at once and asks for the face by name.
        QCOMPARE(panel.drawingFont().family(), QString::fromStdString(stored));
        // QFontInfo tells which font was really found, while family() above only repeats the
        // request. The fixture font may be found for its exact name alone; reading "Nope, Moji
        // Test Bars" as a list would find it too.
        QCOMPARE(QFontInfo(panel.drawingFont()).family() == QString::fromStdString(kBarsFace), stored == kBarsFace);
    }

    void fontMembersAreWrittenOneAtATime()
    {
        rt::DrawPanelUnit& panel = testing::panelOf(kPanels[0]);
        // A copy of the whole font description, against which the members that were not written
        // are compared.
        const rt::LogFont before = panel.logFont();
        WriteUnitProperty(kPanels[0], PanelFont, FontBold, true);
        QCOMPARE(panel.logFont().weight, 700);
        QCOMPARE(panel.drawingFont().weight(), QFont::Bold);
        WriteUnitProperty(kPanels[0], PanelFont, FontBold, false);
        // False is the font system's default weight, not 400.
        QCOMPARE(panel.logFont().weight, 0);
        QCOMPARE(panel.drawingFont().weight(), QFont::Normal);
        QCOMPARE(panel.logFont().face, before.face);
        QCOMPARE(panel.logFont().height, before.height);
        WriteUnitProperty(kPanels[0], PanelFont, FontFace, kBarsFace);
        // Changing the face must not reset the size or the weight.
        QCOMPARE(panel.logFont().height, before.height);
        QCOMPARE(panel.logFont().weight, 0);
    }

    void propertyReads()
    {
        editBox(kChineseName).clear();
        // An empty edit box reads as an absent text, not as a text of length zero.
        QCOMPARE(ReadUnitProperty(kChineseName, EditContent).text(), std::optional<Text>());
        editBox(kChineseName).setText(QStringLiteral("江 月"));
        QCOMPARE(ReadUnitProperty(kChineseName, EditContent).text(), std::optional<Text>("江 月"));
        QVERIFY(ReadUnitProperty(kInverted, CheckBoxChecked).toBool());
        static_cast<QCheckBox*>(testing::widgetOf(kInverted))->setChecked(false);
        QVERIFY(!ReadUnitProperty(kInverted, CheckBoxChecked).toBool());
        QCOMPARE(ReadUnitProperty(kPanels[5], PropWidth).toInt(), 180);
        QCOMPARE(ReadUnitProperty(kPanels[5], PropHeight).toInt(), 100);
    }

    void backgroundColour()
    {
        const UnitRef ref = kPanels[0];
        rt::DrawPanelUnit& panel = testing::panelOf(ref);
        // Later writes are compared with this copy of the start picture to see whether they
        // touched the surface.
        const QImage drawn = panel.surface().copy();
        // The current colour again, and a new text colour, leave the drawing alone.
        WriteUnitProperty(ref, PanelBackColour, Colour(0x000000));
        QCOMPARE(panel.surface(), drawn);
        WriteUnitProperty(ref, PanelTextColour, Colour(0x00FF00));
        QCOMPARE(panel.surface(), drawn);

        // A new colour (0x00BBGGRR) blanks the whole surface in it.
        WriteUnitProperty(ref, PanelBackColour, Colour(0x0000FF));
        // The lowest byte of a colour is red, so 0x0000FF becomes QColor(255, 0, 0). The image has
        // the format of the surface, since QImage's comparison also takes the format into account.
        QImage blank(180, 100, QImage::Format_RGB32);
        blank.fill(QColor(255, 0, 0));
        QCOMPARE(panel.surface(), blank);
        // The grabbed widget shows that the screen output follows the surface, not just the
        // surface itself.
        QCOMPARE(panel.grab().toImage().convertToFormat(QImage::Format_RGB32), blank);

        // The default colour is painted in the button face.
        WriteUnitProperty(ref, PanelBackColour, DefaultColour);
        blank.fill(rt::ButtonFace);
        QCOMPARE(panel.surface(), blank);

        // A panel without a drawing area still keeps a surface of 1 by 1.
        UnitMove(ref, Omitted, Omitted, 0, 0);
        // The colour has to differ from the current one, as writing the same colour again does
        // nothing. White lets the single remaining pixel be checked.
        WriteUnitProperty(ref, PanelBackColour, Colour(0xFFFFFF));
        QCOMPARE(panel.surface().size(), QSize(1, 1));
        QCOMPARE(panel.surface().pixel(0, 0), kWhite);
    }

    void clearArea_data()
    {
        // An omitted left or top counts as 0, and an omitted width or height reaches to the
        // panel's edge: from (30, 40) that is 180 - 30 = 150 by 100 - 40 = 60. Zero or negative is
        // not the same as omitted and clears nothing. An area of 30 by 30 from (-10, -10) keeps
        // only the 20 by 20 inside the panel.
        QTest::addColumn<std::optional<int>>("left");
        QTest::addColumn<std::optional<int>>("top");
        QTest::addColumn<std::optional<int>>("width");
        QTest::addColumn<std::optional<int>>("height");
        QTest::addColumn<QRect>("cleared");
        const std::optional<int> omitted;
        QTest::newRow("all omitted") << omitted << omitted << omitted << omitted << QRect(0, 0, 180, 100);
        QTest::newRow("left and top") << std::optional(30) << std::optional(40) << omitted << omitted
                                      << QRect(30, 40, 150, 60);
        QTest::newRow("all given") << std::optional(30) << std::optional(40) << std::optional(50) << std::optional(20)
                                   << QRect(30, 40, 50, 20);
        QTest::newRow("width and height")
            << omitted << omitted << std::optional(50) << std::optional(20) << QRect(0, 0, 50, 20);
        QTest::newRow("zero width") << std::optional(30) << std::optional(40) << std::optional(0) << std::optional(20)
                                    << QRect();
        QTest::newRow("negative width") << std::optional(30) << std::optional(40) << std::optional(-10)
                                        << std::optional(20) << QRect();
        QTest::newRow("beyond the top left") << std::optional(-10) << std::optional(-10) << std::optional(30)
                                             << std::optional(30) << QRect(0, 0, 20, 20);
    }
    void clearArea()
    {
        REQUIRE_96_DPI();
        QFETCH(std::optional<int>, left);
        QFETCH(std::optional<int>, top);
        QFETCH(std::optional<int>, width);
        QFETCH(std::optional<int>, height);
        QFETCH(QRect, cleared);
        const UnitRef ref = kPanels[0];
        rt::DrawPanelUnit& panel = testing::panelOf(ref);
        useBarsFont(ref);
        // The block glyph turns the whole panel white, so that every pixel cleared to black
        // afterwards can be told apart. The check below makes sure of this before the clearing
        // starts.
        PanelWriteAt(ref, 0, 0, { "#" });
        QCOMPARE(inkRect(panel.surface(), panel.surface().rect(), kWhite), QRect());

        PanelClear(ref, left, top, width, height);
        const QImage s = panel.surface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                QCOMPARE(s.pixel(x, y), cleared.contains(x, y) ? kBlack : kWhite);
        // Clearing also moves the text position to the given corner, unclipped and even when no
        // pixel is cleared: (-10, -10) stays as it is.
        QCOMPARE(panel.textPosition(), QPoint(left.value_or(0), top.value_or(0)));
    }

    void textBackground_data()
    {
        // With the default colour the surface behind the glyphs shows through; with another colour
        // the text's whole cell is filled first.
        QTest::addColumn<Colour>("textBackground");
        QTest::addColumn<QRgb>("behindText");
        QTest::newRow("transparent") << DefaultColour << kBlack;
        QTest::newRow("opaque green") << Colour(0x00FF00) << qRgb(0, 255, 0);
    }
    void textBackground()
    {
        REQUIRE_96_DPI();
        QFETCH(Colour, textBackground);
        QFETCH(QRgb, behindText);
        const UnitRef ref = kPanels[0];
        rt::DrawPanelUnit& panel = testing::panelOf(ref);
        PanelClear(ref);
        useBarsFont(ref);
        WriteUnitProperty(ref, PanelTextBackground, textBackground);
        PanelWriteAt(ref, 20, 30, { "l" });
        const QImage s = panel.surface();
        // The bar of the glyph lies over the cell's background, so its first pixel is white in
        // both cases.
        QCOMPARE(s.pixel(20, 30), kWhite);
        // The cell of "l" is 30 by 25 from (20, 30); only its bar is a glyph.
        QCOMPARE(s.pixel(45, 30), behindText);
        // The cell spans columns 20 to 49 and rows 30 to 54. This is its last pixel, and the next
        // two checks lie just right of it and just below it.
        QCOMPARE(s.pixel(49, 54), behindText);
        QCOMPARE(s.pixel(50, 54), kBlack);
        QCOMPARE(s.pixel(45, 55), kBlack);
    }

    void lineSplitting_data()
    {
        // The numbers are the line indices at which an "l" appears. The rows fit one rule: CR and
        // LF both end a line, and an LF directly after either belongs to the same break. So "\n\n"
        // is one break, while "\r\r" and "\n\r\n" are two.
        QTest::addColumn<Text>("text");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("CR") << Text("l\rl") << QList<int> { 0, 1 };
        QTest::newRow("LF") << Text("l\nl") << QList<int> { 0, 1 };
        QTest::newRow("CR LF ends one line") << Text("l\r\nl") << QList<int> { 0, 1 };
        QTest::newRow("CR CR ends two") << Text("l\r\rl") << QList<int> { 0, 2 };
        QTest::newRow("LF LF ends one line") << Text("l\n\nl") << QList<int> { 0, 1 };
        QTest::newRow("LF then CR LF") << Text("l\n\r\nl") << QList<int> { 0, 2 };
        QTest::newRow("leading LF") << Text("\nl") << QList<int> { 1 };
        QTest::newRow("trailing LF") << Text("l\n") << QList<int> { 0 };
    }
    void lineSplitting()
    {
        REQUIRE_96_DPI();
        QFETCH(Text, text);
        QFETCH(QList<int>, lines);
        const UnitRef ref = kPanels[0];
        rt::DrawPanelUnit& panel = testing::panelOf(ref);
        // Sets the text position to (3, 4) while wiping the startup drawing, whose ink begins no
        // higher or further left than 5. The last check needs this position to differ from the
        // point of writing.
        PanelClear(ref, 3, 4, Omitted, Omitted);
        useBarsFont(ref);
        PanelWriteAt(ref, 10, 5, { text });
        QList<int> tops;
        for (int line : lines)
            tops.append(5 + line * (kBarsLine + 2));
        const QImage s = panel.surface();
        QCOMPARE(runStarts(s, 10), tops);
        // Every line starts at the same x, and no line is drawn twice.
        QVERIFY(!inkRect(s, QRect(12, 0, 168, 100), kBlack).isValid());
        // Writing at given coordinates leaves the stored text position alone.
        QCOMPARE(panel.textPosition(), QPoint(3, 4));
    }

    void valuesFollowOneAnother()
    {
        REQUIRE_96_DPI();
        const UnitRef ref = kPanels[0];
        rt::DrawPanelUnit& panel = testing::panelOf(ref);
        // The text position set here is where writing begins when both coordinates are omitted.
        // Columns left of 10 are not cleared, so the checks below look from column 10 on.
        PanelClear(ref, 10, 5, Omitted, Omitted);
        useBarsFont(ref);
        // The next value continues right of the last line of the one before; an empty value
        // neither draws nor moves.
        PanelWriteAt(ref, Omitted, Omitted, { "l\nl", "", "l" });
        const QImage s = panel.surface();
        // The first value puts bars at (10, 5) and (10, 32). The third continues on the second
        // line at column 10 + 30 = 40; had the empty value ended a line or taken up width, its bar
        // would be elsewhere.
        QCOMPARE(runStarts(s, 10), (QList<int> { 5, 32 }));
        QCOMPARE(runStarts(s, 40), QList<int> { 32 });
        QVERIFY(!inkRect(s, QRect(12, 0, 28, 100), kBlack).isValid());
        QVERIFY(!inkRect(s, QRect(42, 0, 138, 100), kBlack).isValid());
        // The advance from value to value lasts for one call only; the stored position does not
        // move.
        QCOMPARE(panel.textPosition(), QPoint(10, 5));
    }

    // A text measured and then written is shaped once; the width and the pixels are those of the
    // font metrics and of the painter's own text drawing, for texts that lay out in unusual ways.
    void measuredTextDrawsAsPainterDraws_data()
    {
        // Plain QString, because the test calls the panel's textWidth and writeAt directly. That
        // also allows text such as a lone surrogate, which has no valid UTF-8 form.
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QStringLiteral("江月");
        QTest::newRow("English") << QStringLiteral("Lumen");
        QTest::newRow("leading spaces") << QStringLiteral("  江月");
        QTest::newRow("trailing spaces") << QStringLiteral("Lumen  ");
        QTest::newRow("spaces only") << QStringLiteral("   ");
        QTest::newRow("tabs") << QStringLiteral("a\tb\t江");
        QTest::newRow("leading tab") << QStringLiteral("\tl");
        QTest::newRow("right to left") << QStringLiteral(u"עברית abc 123");
        QTest::newRow("left to right then right to left") << QStringLiteral(u"abc עברית (def)");
        QTest::newRow("Arabic joining") << QStringLiteral(u"مرحبا بالعالم");
        QTest::newRow("combining marks") << QStringLiteral(u"e\u0301\u0323 \u0301a");
        QTest::newRow("Thai and Devanagari") << QStringLiteral(u"สวัสดี नमस्ते");
        QTest::newRow("ligatures") << QStringLiteral(u"ﬁ office fl");
        QTest::newRow("emoji sequence") << QStringLiteral(u"👍🏽👨‍👩‍👧");
        QTest::newRow("zero-width characters") << QStringLiteral(u"a\u200bb\u200dc\u2060d");
        QTest::newRow("mixed scripts and fallback fonts") << QStringLiteral(u"Lumen江月ü한국어カナ");
        QTest::newRow("full-width forms") << QStringLiteral(u"ＡＢＣ　１２３");
        QTest::newRow("control characters") << QStringLiteral(u"a\u0001b\u001fc");
        QTest::newRow("lone surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        // The plain way for these: a line layout would treat them otherwise.
        QTest::newRow("soft hyphen inside") << QStringLiteral(u"Lu\u00admen");
        QTest::newRow("soft hyphen at the end") << QStringLiteral(u"Lumen\u00ad");
        QTest::newRow("soft hyphen, mixed directions") << QStringLiteral(u"ab\u00adעב");
        QTest::newRow("string terminator") << QStringLiteral(u"ab\u009ccd");
        QTest::newRow("line separator") << QStringLiteral(u"ab\u2028cd");
        QTest::newRow("paragraph separator") << QStringLiteral(u"ab\u2029cd");
        // 500 characters run far beyond the panel's right edge, so clipped output is compared as
        // well.
        QString longName;
        for (int i = 0; i < 500; ++i)
            longName += QChar(i % 2 ? u'月' : u'江');
        QTest::newRow("long") << longName;
    }
    void measuredTextDrawsAsPainterDraws()
    {
        QFETCH(QString, text);
        // One font setting. style names the single style to switch on; FontSize there means none,
        // since the loop over the four styles never meets it.
        struct Font {
            Text face;
            int points;
            FontMember style;
        };
        // Every text is tried in seven fonts, on two text backgrounds and at three starting
        // points, one of them left of the panel: 42 combinations for each data row.
        const Font fonts[] = { { kBarsFace, kBarsPoints, FontSize }, { "宋体", 9, FontSize },
            { "方正小篆体", 36, FontSize }, { "华文行楷", 28, FontBold }, { "华文隶书", 28, FontItalic },
            { "宋体", 16, FontUnderline }, { "云墨签名体", 36, FontStrikeOut } };
        const UnitRef ref = kPanels[0];
        rt::DrawPanelUnit& panel = testing::panelOf(ref);
        for (const Font& font : fonts) {
            for (const Colour textBack : { DefaultColour, Colour(0x00FF00) }) {
                for (const int x : { 5, -10, 41 }) {
                    PanelClear(ref);
                    WriteUnitProperty(ref, PanelTextBackground, textBack);
                    WriteUnitProperty(ref, PanelFont, FontFace, font.face);
                    WriteUnitProperty(ref, PanelFont, FontSize, font.points);
                    for (const FontMember style : { FontBold, FontItalic, FontUnderline, FontStrikeOut })
                        WriteUnitProperty(ref, PanelFont, style, style == font.style);
                    // The text drawn as the painter draws it, on a copy of the panel's surface.
                    QImage expected = panel.surface().copy();
                    const QFontMetrics metrics(panel.drawingFont(), &expected);
                    const int width = metrics.horizontalAdvance(text);
                    {
                        // The inner block ends the painter before the image is compared.
                        QPainter painter(&expected);
                        painter.setFont(panel.drawingFont());
                        painter.setPen(kWhite);
                        // The background covers ascent plus descent without line spacing, and is
                        // painted before the text so that glyph parts reaching outside the cell
                        // stay visible.
                        if (textBack != DefaultColour)
                            painter.fillRect(
                                QRect(x, 20, width, metrics.ascent() + metrics.descent()), qRgb(0, 255, 0));
                        // The painter expects the baseline while writeAt takes the top of the
                        // line, hence the added ascent.
                        painter.drawText(x, 20 + metrics.ascent(), text);
                    }
                    // Indexed by the numeric value of FontMember, so the order must follow that
                    // enumeration. The words only label failure messages.
                    static const char* const styles[] = { "", "bold", "italic", "struck out", "underlined", "" };
                    const QByteArray row = QByteArray(font.face.c_str()) + ' ' + QByteArray::number(font.points) + ' '
                        + styles[font.style] + " at x " + QByteArray::number(x)
                        + (textBack == DefaultColour ? "" : " on green");
                    // Measuring directly before writing the same text is what exercises the reuse
                    // of the shaped layout; keep the two calls next to each other.
                    QVERIFY2(panel.textWidth(text) == width, row);
                    panel.writeAt(x, 20, { text });
                    QVERIFY2(panel.surface() == expected, row);
                    // Measured again after the drawing, as a following value would be.
                    QVERIFY2(panel.textWidth(text) == width, row);
                }
            }
        }
    }

    void textExtent_data()
    {
        // Widths are sums of glyph advances: "la" is 30 + 97 = 127. An absent text measures 0 both
        // ways, without even the height of a line.
        QTest::addColumn<std::optional<Text>>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("absent") << std::optional<Text>() << 0 << 0;
        QTest::newRow("one glyph") << std::optional<Text>("l") << 30 << kBarsLine;
        QTest::newRow("two glyphs") << std::optional<Text>("la") << 127 << kBarsLine;
        // Line breaks are not split: the text is one line of 60 by 25.
        QTest::newRow("with a line break") << std::optional<Text>("l\r\nl") << 60 << kBarsLine;
    }
    void textExtent()
    {
        REQUIRE_96_DPI();
        QFETCH(std::optional<Text>, text);
        QFETCH(int, width);
        QFETCH(int, height);
        useBarsFont(kPanels[0]);
        QCOMPARE(PanelTextWidth(kPanels[0], text), width);
        QCOMPARE(PanelTextHeight(kPanels[0], text), height);
    }

private:
    // Returns black when nothing in the region is brighter. The region is not clipped, so it must
    // lie inside the image, as the rectangles from inkRect do.
    static QRgb brightest(const QImage& image, const QRect& region)
    {
        QRgb best = kBlack;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (qGray(image.pixel(x, y)) > qGray(best))
                    best = image.pixel(x, y);
        return best;
    }
    // Scans the whole image and returns white when nothing is darker.
    static QRgb darkest(const QImage& image)
    {
        QRgb best = kWhite;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < qGray(best))
                    best = image.pixel(x, y);
        return best;
    }
};

// The test class is declared in a source file and not in a header, so the moc output for its
// Q_OBJECT has to be included after it.
MOJI_TEST_MAIN(tst_Render)
#include "tst_render.moc"
