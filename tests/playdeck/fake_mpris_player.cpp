// A fake MPRIS media player for the bridge's tests: it takes the bus name
// org.mpris.MediaPlayer2.fake on the session bus it is given and records
// every call it gets, one line each, in the file named by its argument:
// "ready", "Next", "Previous", "PlayPause", "Stop", "OpenUri <uri>",
// "Volume <value>" (a Set), "Quit". It plays at volume 0.5 and can quit.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string recordPath;

void record(const std::string& line) { std::ofstream(recordPath, std::ios::app) << line << '\n'; }

class FakePlayer final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")) {
            const QString name = arguments.value(1).toString();
            if (member == QStringLiteral("Get")) {
                QVariant value;
                if (name == QStringLiteral("Volume")) value = volume_;
                if (name == QStringLiteral("PlaybackStatus")) value = QStringLiteral("Playing");
                if (name == QStringLiteral("CanQuit")) value = true;
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
                return true;
            }
            if (member == QStringLiteral("Set") && name == QStringLiteral("Volume")) {
                volume_ = arguments.value(2).value<QDBusVariant>().variant().toDouble();
                char text[32];
                std::snprintf(text, sizeof text, "Volume %.1f", volume_);
                record(text);
                connection.send(message.createReply());
                return true;
            }
            return false;
        }
        if (member == QStringLiteral("OpenUri")) {
            record("OpenUri " + arguments.value(0).toString().toStdString());
        } else {
            record(member.toStdString());
        }
        connection.send(message.createReply());
        if (member == QStringLiteral("Quit")) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

private:
    double volume_ = 0.5;
};

}  // namespace

int main(int argc, char** argv) {
    alarm(120);  // never outlives its test
    if (argc < 2) return 2;
    recordPath = argv[1];
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePlayer player;
    if (!bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player) ||
        !bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.fake"))) {
        record("no bus");
        return 1;
    }
    record("ready");
    return application.exec();
}
