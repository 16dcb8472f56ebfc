// The start-up floors: plain Qt programs that share no code with the program. Each shows a window
// of the main window's client size with the same units in the same places: two edit boxes, two
// labels, a check box, four buttons, two captions, two picture boxes, all in the same fonts, and the six
// panels drawn before the window is shown, white on black with their captions and names in the
// program's typefaces. Built with FLOOR_WEB_VIEW, the floor also has one web view where the
// program's web-browser box lies, showing the same address, made before the window is shown as a
// plain Qt program makes it.

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#ifdef FLOOR_WEB_VIEW
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#endif

namespace {

// The face the program draws for "宋体" where that face is not installed.
const QStringList SongFaces { QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN") };

QFont fontOf(const QStringList& families, int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// One signature panel: an image drawn once, painted on every repaint.
class Panel : public QWidget {
public:
    Panel(QWidget* parent, const QString& caption, const QString& face, int pixels, const QString& name)
        : QWidget(parent)
        , m_image(180, 100, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_image.fill(Qt::black);
        QPainter painter(&m_image);
        painter.setPen(Qt::white);
        const QFont captionFont = fontOf(SongFaces, 12);
        painter.setFont(captionFont);
        painter.drawText(5, 5 + QFontMetrics(captionFont).ascent(), caption);
        const QFont nameFont = fontOf({ face }, pixels);
        const QFontMetrics metrics(nameFont);
        painter.setFont(nameFont);
        const int x = (180 - metrics.horizontalAdvance(name)) / 2;
        const int y = (100 - metrics.height()) / 2;
        painter.drawText(x, y + metrics.ascent(), name);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

QLabel* caption(QWidget* parent, const QString& text, const QFont& font, const QColor& colour, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setGeometry(place);
    return label;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef FLOOR_WEB_VIEW
    // As QtWebEngine asks of every program that shows a web view in a widget window.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    QApplication app(argc, argv);

    QWidget window;
#ifdef FLOOR_WEB_VIEW
    window.setWindowTitle(QStringLiteral("start-up floor with a web view"));
#else
    window.setWindowTitle(QStringLiteral("start-up floor"));
#endif
    window.setFixedSize(415, 617);
    // The program's windows and units use "宋体" at 12 pixels unless they store a font of their own.
    window.setFont(fontOf(SongFaces, 12));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    window.setPalette(palette);

    (new QLineEdit(QStringLiteral("江月"), &window))->setGeometry(80, 8, 120, 20);
    (new QLineEdit(QStringLiteral("Lumen"), &window))->setGeometry(272, 8, 136, 20);
    (new QLabel(QStringLiteral("中文姓名："), &window))->setGeometry(8, 8, 56, 20);
    (new QLabel(QStringLiteral("英文姓名："), &window))->setGeometry(208, 8, 56, 20);
    auto* inverted = new QCheckBox(QStringLiteral("反色"), &window);
    inverted->setChecked(true);
    inverted->setGeometry(8, 35, 48, 20);
    (new QPushButton(QStringLiteral("预览"), &window))->setGeometry(80, 35, 96, 24);
    (new QPushButton(QStringLiteral("保存图片"), &window))->setGeometry(200, 35, 96, 24);
    auto* download = new QPushButton(QStringLiteral("请点击这里下载字体"), &window);
    download->setFont(fontOf(SongFaces, 12, true));
    download->setGeometry(6, 430, 176, 32);
    (new QPushButton(QStringLiteral("关于软件"), &window))->setGeometry(305, 433, 85, 38);

    const QString captions[6] = { QStringLiteral("篆体签"), QStringLiteral("草书签"), QStringLiteral("行书签"),
        QStringLiteral("艺术签"), QStringLiteral("英文签"), QStringLiteral("英文签") };
    const QString faces[6]
        = { QStringLiteral("方正小篆体"), QStringLiteral("方正黄草简体"), QStringLiteral("方正硬笔行书简体"),
              QStringLiteral("云墨签名体"), QStringLiteral("华文行楷"), QStringLiteral("华文隶书") };
    for (int i = 0; i < 6; ++i) {
        auto* panel = new Panel(
            &window, captions[i], faces[i], i < 4 ? 48 : 37, i < 4 ? QStringLiteral("江月") : QStringLiteral("Lumen"));
        panel->setGeometry(8 + 216 * (i % 2), 64 + 112 * (i / 2), 180, 100);
    }

    caption(&window, QStringLiteral("请先下载字体包，使用更多字体签名效果。"),
        fontOf({ QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei") },
            19, true),
        Qt::red, QRect(7, 391, 400, 34));
    (new QWidget(&window))->setGeometry(0, 514, 432, 24);
    (new QWidget(&window))->setGeometry(415, 419, 120, 100);
    caption(&window, QStringLiteral("请点击下面的广告，多多支持作者的开发！\n\n↓点 击↓"), fontOf(SongFaces, 16, true),
        Qt::blue, QRect(4, 479, 384, 49));

#ifdef FLOOR_WEB_VIEW
    // Nothing is kept on disk: an off-the-record profile.
    auto* profile = new QWebEngineProfile(&app);
    auto* view = new QWebEngineView(&window);
    view->setPage(new QWebEnginePage(profile, view));
    view->setGeometry(-12, 542, 460, 97);
    view->setUrl(QUrl(QStringLiteral("https://www.example.com/")));
#endif

    const QSize screen = QGuiApplication::primaryScreen()->size();
    window.move((screen.width() - 421) / 2, (screen.height() - 645) / 2);
    window.show();
    const int code = app.exec();
#ifdef FLOOR_WEB_VIEW
    delete view;
#endif
    return code;
}
