#pragma once

#include "app/net/ZVRecord.h"

// One hot-barrage phrase of a room's game, from the entries of "hot_words_list". Built by the
// JSON-to-model mapper.
class ZVHotword : public ZVRecord {
    ZV_RECORD(ZVHotword)
    ZV_FIELD(QString, word, setWord)
public:
    // The phrase's cell width, set by the phrase picker; never read from or sent to the server.
    double width() const { return m_width; }
    void setWidth(double width) { m_width = width; }

private:
    double m_width = 0;
};
