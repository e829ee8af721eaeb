#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace vg::reports {

// The maker's lines printed at the head of every report and written into the files.
struct TitleBlock {
    QString product;
    QString designation;
    QStringList contacts;
    QString dateLine; // "Дата: " and the date; empty on the reference reports
};

TitleBlock reportTitle(const QDate& date);
TitleBlock referenceTitle();

// "Декабрь 05, 2026": the month's name, the day in two digits and the year.
QString reportDate(const QDate& date);

QString makerWebAddress();   // the files' creator
QString reportAuthor();      // "Ортис"
QString reportSubject();     // "Отчёт Ортис"

} // namespace vg::reports
