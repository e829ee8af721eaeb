#pragma once

#include <QString>
#include <QStringList>

namespace vg::makedata::names {

// The word tables the sample directory is made of. Firm and rubric words are in capitals,
// as the directory keeps them.

// Joined to a root with a hyphen: "ПЛЮС", "СЕРВИС", ...; for a company also "ТРЕЙД", "ИНВЕСТ", ...
const QStringList& brandSuffixes(bool business);
// "МИР", "ЦЕНТР", ... joined to a trade's stem; a shop's also "ТОРГ", "МАРКЕТ"; a supplier's also
// "ОПТ", "СНАБ", "ТРЕЙД".
enum class Tails { Any, Shop, Supplier };
const QStringList& brandTails(Tails which);
const QStringList& districts();     // adjective stems: "ЦЕНТРАЛЬН", "КИРОВСК", ...
const QStringList& regions();       // "ДАЛЬНЕВОСТОЧНАЯ", ...: before a trade and "КОМПАНИЯ"
const QStringList& companyNouns();  // "КОМПАНИЯ", "ГРУППА", ... (feminine)
// A name of two words ("ЗОЛОТОЙ КЛЮЧИК", "СИНЯЯ ПТИЦА"); the numbers choose.
QString phrase(quint64 adjective, quint64 noun);

struct Person {
    QString surname, firstName, patronymic; // "Иванов", "Иван", "Петрович"
    bool female = false;
    QString initials() const; // "ИВАНОВ И.П."
    QString full() const;     // "Иванов Иван Петрович"
    QString plural() const;   // "ИВАНОВЫ", or "" when the surname has no such form
    // After "кабинет", "хозяйство": "Родионова Владимира Леонидовича", "РОДИОНОВА В.Л."
    QString fullGenitive() const;
    QString initialsGenitive() const;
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
// A brand inside a full name, as Russian writes it: "МОРСКОЙ ЛЕВ" -> "Морской лев",
// "АМУР-СТРОЙ" -> "Амур-Строй", "ПРИАМУРЬЕ" -> "Приамурье"; the city's name keeps its capital.
QString sentenceCase(const QString& text);

} // namespace vg::makedata::names
