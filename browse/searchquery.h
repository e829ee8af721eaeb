#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace vg::browse {

// What the search dialog's six criteria hold, as the controls give them.
struct SearchCriteria {
    QString name;              // Name_edit, as typed
    bool nameAnywhere = true;  // "В любом месте"; false: "По первым буквам"
    QString phone;             // Phone_Edit, untrimmed (its second character matters)
    bool phoneAnywhere = true; // "В любом месте"; false: "По первым цифрам"
    std::optional<qint64> streetId;
    std::optional<qint64> streetCityId; // the town of the chosen street entry
    QString house;             // Home_Edit
    QString office;            // Office_Edit
    std::optional<qint64> rubricId;

    bool hasName() const { return !name.trimmed().isEmpty(); }
    bool hasPhone() const { return !phone.trimmed().isEmpty(); }
    bool hasHouse() const { return !house.trimmed().isEmpty(); }
    bool hasOffice() const { return !office.trimmed().isEmpty(); }
    bool isEmpty() const {
        return !hasName() && !hasPhone() && !hasHouse() && !hasOffice() && !streetId && !rubricId;
    }
};

// A house text split at its first character that is not a decimal digit: "12А" gives 12 and
// "а", "12/1" gives 12 and "/1", "А12" gives no number and "а12". Both parts in lower case.
struct HouseParts {
    QString number;
    QString letter;
};
HouseParts splitHouse(const QString& house);

// The LIKE pattern of the phone criterion. Anywhere: the trimmed text inside "%". First
// digits: a number written like a mobile one ("8-924-...", its second character "-") from
// the start, any other after a bracketed area code ("%) 12-34%").
QString phonePattern(const QString& boxText, bool anywhere);

// The statement of a search and the values of its named parameters (bound as text).
struct SearchStatement {
    QString sql;
    std::vector<std::pair<QString, QString>> params;
    QString param(const QString& name) const;
};

// Builds the statement from the criteria: every typed text is a bound parameter; the street,
// town and rubric IDs, which come from the database, are written into the text. A street
// entry names one street in one town, so its town is a condition of the address as well.
SearchStatement buildSearchStatement(const SearchCriteria& criteria);

} // namespace vg::browse
