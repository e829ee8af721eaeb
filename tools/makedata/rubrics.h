#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vg::makedata::names {

enum class Sector { Commercial, Public, Society };

// A rubric of the directory and, for the rubrics firms are filed under, the kind of firm it
// stands for: how such firms call themselves and what else their addresses are listed under.
struct RubricDef {
    QString name;    // ACTIVITY.NAME
    int parent = -1; // index of the group rubric in the table, -1 for a group
    // What a firm of the kind puts before its brand ("АПТЕКА"). A noun that starts with '=' or
    // holds a '%' is a whole name: %N a number, %P a person ("ИВАНОВА О.В."), a district as
    // %A nominative, %D genitive, %d dative.
    QStringList nouns;
    // Word stems of the kind's brands: "АВТО" gives "АВТОМИР" and "АМУР-АВТО"; "~СТРАХ" only
    // follows a word ("ВОСТОКСТРАХ"), "КНИГО~" only leads ("КНИГОМИР").
    QStringList stems;
    QStringList words; // brands typical of the kind ("ПАНАЦЕЯ" for a pharmacy)
    std::vector<int> related; // rubrics (indexes) an address of the kind is also listed under
    QString trade;     // adjective of "... КОМПАНИЯ" names ("СТРОИТЕЛЬНАЯ"), may be empty
    Sector sector = Sector::Commercial;
    bool small = false; // a trade where individual entrepreneurs are common
    bool isGroup() const { return parent < 0; }
};

// Groups first, each followed by its rubrics. A rubric's stems, words and trade include
// its group's.
const std::vector<RubricDef>& rubrics();

} // namespace vg::makedata::names
