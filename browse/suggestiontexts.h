#pragma once

#include "data/query.h"
#include "data/suggestionindex.h"

#include <QString>
#include <vector>

namespace vg::data {
class Connection;
}

namespace vg::browse {

// What an entry of the search box's suggestions shows: its first line and a grey second one.
struct SuggestionLine {
    QString text;
    QString detail;
};

// Reads the texts of the entries the index gives by ID: a firm's name and first address as
// its card writes it, a phone as stored.
class SuggestionTexts {
public:
    explicit SuggestionTexts(vg::data::Connection& base);
    // Throws DbError.
    std::vector<SuggestionLine> linesOf(const std::vector<vg::data::Suggestion>& entries);
    // "1 предприятие", "3 предприятия", "25 предприятий".
    static QString firmCount(int firms);

private:
    QString firmName(qint64 id);
    QString firstAddress(qint64 id);
    QString storedPhone(qint64 firmId, const QString& digits);

    vg::data::Query firm_;
    vg::data::Query address_;
    vg::data::Query phones_;
};

} // namespace vg::browse
