#pragma once

#include <QString>
#include <QStringList>

namespace vg::makedata::names {

// Who stands behind a firm of a kind: its form of ownership and its legal wrapper.
enum class Owner { Private, Municipal, State, Public };

// Where a firm of a kind is found: one office in the city, a few places, or branches.
enum class Reach { Single, Local, Chain, Network };

// How a kind of firm lives: what its notes, hours and phone remarks say, whether it has an
// e-mail or a site in 2008, how many addresses it has and where.
struct Profile {
    QString key;
    QStringList notes;        // NOTE: what the firm says of itself
    QStringList hours;        // FIRM.NOTE: opening hours
    QStringList remarks;      // Phone_Note of its phones
    QStringList addressNotes; // ADDRESS.NOTE
    double email = 0, web = 0;
    Reach reach = Reach::Local;
    bool towns = true;   // has addresses outside the city
    bool playful = false; // brands such as "СИНЯЯ ПТИЦА" fit (shops, cafés), not a bank's
    bool homeless = false; // may have an address without a house number (a market stall)
    bool inTowns = false;  // lives mostly outside the city (a farm)
    QString about;        // a paragraph of its extra page; {rubric}, {town}, {year}
    double weight = 0.6;  // share of the directory
    bool office = false;   // rents an office: its addresses carry office numbers
    bool trades = false;   // its brands may be trade words ("-ОПТ", "-ТРЕЙД", "...СНАБ")
    bool jointStock = false; // an old large enterprise may be an ОАО
    bool publicBody = false; // a body of the city or the state: city lines only, no mobiles
};

// The profile of a rubric (index into rubrics()); groups have none.
const Profile& profileOf(int rubric);
// Every profile, for the tables of notes and remarks.
const std::vector<Profile>& profiles();

} // namespace vg::makedata::names
