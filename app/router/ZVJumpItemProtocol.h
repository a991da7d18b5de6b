#pragma once

#include <QJsonObject>
#include <QString>

// What every record that can be tapped to lead somewhere offers the router: a jump type, a
// jump id and, for some records, an address. Absent texts are null QStrings.
class ZVJumpItemProtocol {
public:
    // The record classes whose title the router uses for the screen it opens.
    enum class JumpRecordKind { Other, Feed, Event, Category, Game };

    virtual ~ZVJumpItemProtocol() = default;

    // References, so that records whose field accessors return their stored texts adopt the
    // protocol as they are.
    virtual const QString &jump_type() const = 0;
    virtual const QString &jump_id() const = 0;
    // Whether the record has the url field at all (the push payload and several list records
    // do not), which is not the same as having a value in it.
    virtual bool offersUrl() const { return false; }
    virtual const QString &url() const { return noText(); }

    virtual JumpRecordKind jumpRecordKind() const { return JumpRecordKind::Other; }
    // The record's own title, for the kinds that have one.
    virtual QString jumpTitle() const { return {}; }
    // What a record of a live room calls it (its anchor's nick name), shown while the room loads.
    virtual QString jumpRoomName() const { return {}; }
    // The record's JSON form (the game detail screen builds its game record from it).
    virtual QJsonObject jumpRecordJson() const { return {}; }

protected:
    static const QString &noText() {
        static const QString none;
        return none;
    }
};
