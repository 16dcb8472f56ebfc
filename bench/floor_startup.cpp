// The start-up floor: a plain Qt window of the main window's size with the same number of
// widgets, one web view and six images drawn before the window is shown.

#include "runtime/core/process.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    rt::prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("start-up floor"));
    window.setFixedSize(415, 617);
    new QLineEdit(QStringLiteral("江月"), &window);
    (new QLineEdit(QStringLiteral("Lumen"), &window))->move(272, 8);
    for (int i = 0; i < 4; ++i)
        (new QPushButton(QStringLiteral("按钮"), &window))->move(80 + 60 * i, 35);
    (new QCheckBox(QStringLiteral("反色"), &window))->move(8, 35);
    for (int i = 0; i < 4; ++i)
        (new QLabel(QStringLiteral("标签"), &window))->move(8, 391 + 20 * i);
    for (int i = 0; i < 6; ++i) {
        QImage image(180, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setPen(Qt::white);
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(48);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("江月"));
        painter.end();
        auto* panel = new QLabel(&window);
        panel->setPixmap(QPixmap::fromImage(image));
        panel->setGeometry(8 + 216 * (i % 2), 64 + 112 * (i / 2), 180, 100);
    }
    for (int i = 0; i < 4; ++i)
        (new QWidget(&window))->setGeometry(0, 514, 10, 10);
    auto* profile = new QWebEngineProfile(&app);
    auto* view = new QWebEngineView(&window);
    view->setPage(new QWebEnginePage(profile, view));
    view->setGeometry(-12, 542, 460, 97);
    view->setUrl(QUrl(QStringLiteral("https://www.example.com/")));
    window.show();
    const int code = app.exec();
    delete view;
    return code;
}
