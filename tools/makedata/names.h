#pragma once

#include <QString>
#include <QStringList>

namespace vg::makedata::names {

// The word tables the sample directory is made of. Firm and rubric words are in capitals,
// as the directory keeps them.

enum class Sector { Commercial, Public, Society };

struct RubricDef {
    QString name;   // ACTIVITY.NAME
    int parent = -1; // index of the group rubric in the table, -1 for a group
    // How firms of the rubric call themselves: empty (a form of ownership and a brand), a
    // noun before a brand ("АПТЕКА"), or a pattern with %N (a number) or a district: %A
    // nominative, %D genitive, %d dative.
    QString noun;
    QString root; // brand stem typical of the rubric ("АВТО", "СТРОЙ"), may be empty
    Sector sector = Sector::Commercial;
};
const std::vector<RubricDef>& rubrics();

const QStringList& brandRoots();    // "АМУР", "ВОСТОК", ...
const QStringList& brandSuffixes(); // "СТРОЙ", "ТРЕЙД", ... joined with a hyphen
const QStringList& brandTails();    // "МИР", "ЦЕНТР", ... joined to a rubric stem
const QStringList& districts();     // adjective stems: "ЦЕНТРАЛЬН", "КИРОВСК", ...

struct Person {
    QString surname, firstName, patronymic; // "Иванов", "Иван", "Петрович"
};
Person person(quint64 a, quint64 b, quint64 c, bool female);

const QStringList& towns(); // index 0 is the city the map covers
const QStringList& townPhoneCodes(); // per town, "4212" first
const QStringList& mobileCodes();    // "914", "924", ...
const QStringList& phoneRemarks();   // Phone_Note
const QStringList& firmNotes();      // NOTE
const QStringList& reportNotes();    // FIRM.NOTE
const QStringList& addressNotes();   // ADDRESS.NOTE
const QStringList& ownershipForms(); // PRIVATE: private, municipal, state, mixed, public

// Latin spelling of a Cyrillic name for e-mail and web addresses ("АМУР-СТРОЙ" -> "amur-stroy").
QString transliterate(const QString& text);
// "АМУР-СТРОЙ" -> "Амур-Строй".
QString titleCase(const QString& text);

} // namespace vg::makedata::names
