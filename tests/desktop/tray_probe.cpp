// A small Qt program the desktop harness is proved against: a borderless
// window with a strip along its top that moves it when dragged, and a
// notification-area icon whose double click shows the window and whose menu
// ends the program. What it sees is appended to a record file, one line per
// event, so a test can tell what reached it.
//
//   tray_probe RECORD TITLE [--hidden]
//
// Lines: "tray yes|no" (whether a notification area is there), "shown",
// "icon visible", "double click", "trigger", "quit".

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The height of the strip that drags the window, as a skinned title bar does.
constexpr int kStripHeight = 24;

class Record {
public:
    explicit Record(std::string path) : path_(std::move(path)) {}
    void write(const std::string& line) const { std::ofstream(path_, std::ios::app) << line << '\n'; }

private:
    std::string path_;
};

class ProbeWindow : public QWidget {
public:
    explicit ProbeWindow(const Record& record) : record_(record) {
        setWindowFlag(Qt::FramelessWindowHint);
        resize(300, 160);
    }

protected:
    void showEvent(QShowEvent*) override { record_.write("shown"); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        painter.fillRect(0, 0, width(), kStripHeight, QColor(0x20, 0x40, 0xA0));
    }
    void mousePressEvent(QMouseEvent* event) override {
        dragging_ = event->button() == Qt::LeftButton && event->position().y() < kStripHeight;
        last_ = event->globalPosition().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        const QPoint now = event->globalPosition().toPoint();
        move(pos() + (now - last_));
        last_ = now;
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    const Record& record_;
    bool dragging_ = false;
    QPoint last_;
};

QIcon probeIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(QColor(0xE0, 0x30, 0x30));
    return QIcon(pixmap);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tray_probe RECORD TITLE [--hidden]\n");
        return 2;
    }
    const Record record(argv[1]);
    const bool hidden = argc > 3 && std::string(argv[3]) == "--hidden";

    ProbeWindow window(record);
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    record.write(QSystemTrayIcon::isSystemTrayAvailable() ? "tray yes" : "tray no");

    QMenu menu;
    QObject::connect(menu.addAction("Show probe"), &QAction::triggered, [&] { window.show(); });
    menu.addSeparator();
    QObject::connect(menu.addAction("Quit probe"), &QAction::triggered, [&] {
        record.write("quit");
        application.exit(0);
    });

    QSystemTrayIcon icon(probeIcon());
    icon.setToolTip("Tray probe");
    icon.setContextMenu(&menu);
    QObject::connect(&icon, &QSystemTrayIcon::activated, [&](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) {
            record.write("double click");
            window.show();
            window.raise();
            window.activateWindow();
        } else if (reason == QSystemTrayIcon::Trigger) {
            record.write("trigger");
        }
    });
    icon.show();
    if (icon.isVisible()) record.write("icon visible");

    if (!hidden) window.show();
    return application.exec();
}
