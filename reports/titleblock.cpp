/*
 * Supplies the fixed texts at the head of the reports and the line with the date. reportTitle
 * starts from referenceTitle and adds only the date, so a change to the product or the contacts
 * reaches both kinds of report.
 */
#include "reports/titleblock.h"

namespace vg::reports {

QString makerWebAddress() { return QStringLiteral("http://www.ortis-vestgrad.ru"); }
QString reportAuthor() { return QStringLiteral("Ортис"); }
QString reportSubject() { return QStringLiteral("Отчёт Ортис"); }

QString reportDate(const QDate& date) {
    // The names come from this table, so the result does not depend on the system's language.
    static const char16_t* const months[] = {u"Январь", u"Февраль", u"Март",     u"Апрель",
                                             u"Май",    u"Июнь",    u"Июль",     u"Август",
                                             u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
    // Must come before the table is read: an invalid date has month 0, which would index element
    // -1.
    if (!date.isValid())
        return {};
    // Both numbers are padded with zeros, so day 5 is written as 05.
    return QStringLiteral("%1 %2, %3")
        .arg(QString::fromUtf16(months[date.month() - 1]))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(date.year(), 4, 10, QChar(u'0'));
}

TitleBlock referenceTitle() {
    TitleBlock t;
    t.product = QStringLiteral("Вестград");
    t.designation = QStringLiteral("Справочник предприятий города");
    t.contacts = QStringList{QStringLiteral("ООО «Ортис», г. Вестград, ул. Ленина, 12, офис 305"),
                             QStringLiteral("E-mail: support@ortis-vestgrad.ru"),
                             QStringLiteral("Сайт: www.ortis-vestgrad.ru"),
                             QStringLiteral("Телефон: (4212) 30-40-50")};
    return t;
}

TitleBlock reportTitle(const QDate& date) {
    TitleBlock t = referenceTitle();
    t.dateLine = QStringLiteral("Дата: ") + reportDate(date);
    return t;
}

} // namespace vg::reports
