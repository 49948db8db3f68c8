#pragma once
// The desktop's media player as the bridge drives it: an MPRIS player on
// the session bus, chosen afresh for every command.

#include <QDBusConnection>
#include <QString>
#include <QVariant>

namespace corvane::playdeck {

class MprisPlayer {
public:
    explicit MprisPlayer(QDBusConnection bus) : bus_(std::move(bus)) {}

    // The bus name of the player to drive: one that is playing, else the
    // first by name; empty when no MPRIS player is on the bus.
    QString choose() const;

    // Player methods without arguments (Next, Previous, PlayPause, Stop);
    // false when there is no player or it did not answer.
    bool call(const QString& method) const;
    // Moves the volume by delta within 0 to 1.
    bool changeVolume(double delta) const;
    // Asks the player to open a document (a playlist) by its URI.
    bool openUri(const QString& uri) const;
    // Ends the player when it can be ended, else stops it.
    bool quit() const;

private:
    QVariant property(const QString& service, const QString& interface, const QString& name) const;

    QDBusConnection bus_;
};

}  // namespace corvane::playdeck
