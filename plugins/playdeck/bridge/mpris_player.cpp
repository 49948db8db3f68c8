/*
 * Drives a desktop media player with blocking D-Bus calls. Each command runs choose() first, which
 * lists the names on the bus and reads PlaybackStatus from the players, and then sends its own
 * message to the name it got. The chosen player is not remembered, so players may come and go
 * between commands. Success means that a normal reply arrived within kCallWaitMs, not that
 * playback really changed.
 */
#include "mpris_player.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>

#include <algorithm>

namespace corvane::playdeck {

namespace {

// The trailing dot belongs to the match: the bare interface name in kRoot does not count as a
// player.
const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// The phone waits for every command, so a player that hangs must not hold it long.
constexpr int kCallWaitMs = 3000;

}  // namespace

// An error, a timeout or an empty reply gives an invalid QVariant, which reads as an empty string
// or false. A player that fails to answer thus counts as not playing in choose() and as unable to
// quit in quit().
QVariant MprisPlayer::property(const QString& service, const QString& interface, const QString& name) const {
    QDBusMessage get = QDBusMessage::createMethodCall(service, kPath, kProperties, QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus_.call(get, QDBus::Block, kCallWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QString MprisPlayer::choose() const {
    if (!bus_.isConnected() || bus_.interface() == nullptr) return {};
    QStringList players;
    for (const QString& name : bus_.interface()->registeredServiceNames().value()) {
        if (name.startsWith(kPrefix)) players << name;
    }
    // The bus promises no order of names, so sorting keeps the fallback the same from one command
    // to the next.
    std::sort(players.begin(), players.end());
    for (const QString& name : players) {
        if (property(name, kPlayer, QStringLiteral("PlaybackStatus")).toString() == QStringLiteral("Playing")) {
            return name;
        }
    }
    return players.isEmpty() ? QString() : players.first();
}

bool MprisPlayer::call(const QString& method) const {
    const QString service = choose();
    if (service.isEmpty()) return false;
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(service, kPath, kPlayer, method), QDBus::Block, kCallWaitMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool MprisPlayer::changeVolume(double delta) const {
    const QString service = choose();
    if (service.isEmpty()) return false;
    const QVariant current = property(service, kPlayer, QStringLiteral("Volume"));
    // Without this check an unreadable volume would count as 0, and a step up would set the player
    // to 0.1.
    if (!current.isValid()) return false;
    // From 0.95 a step of 0.1 gives 1.0, not 1.05.
    const double volume = std::clamp(current.toDouble() + delta, 0.0, 1.0);
    QDBusMessage set = QDBusMessage::createMethodCall(service, kPath, kProperties, QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant, hence the QDBusVariant around the number.
    set << kPlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(volume));
    return bus_.call(set, QDBus::Block, kCallWaitMs).type() == QDBusMessage::ReplyMessage;
}

bool MprisPlayer::openUri(const QString& uri) const {
    const QString service = choose();
    if (service.isEmpty()) return false;
    QDBusMessage open = QDBusMessage::createMethodCall(service, kPath, kPlayer, QStringLiteral("OpenUri"));
    open << uri;
    return bus_.call(open, QDBus::Block, kCallWaitMs).type() == QDBusMessage::ReplyMessage;
}

bool MprisPlayer::quit() const {
    const QString service = choose();
    if (service.isEmpty()) return false;
    if (!property(service, kRoot, QStringLiteral("CanQuit")).toBool()) return call(QStringLiteral("Stop"));
    const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(service, kPath, kRoot, QStringLiteral("Quit")),
                                         QDBus::Block, kCallWaitMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace corvane::playdeck
