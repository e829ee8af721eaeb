#pragma once

#include "data/connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A directory database in a temporary folder: the schema and whatever rows a test adds.
// Texts go through the query component, so they are stored in 1251 as the program's are.
class TestDirectory {
public:
    TestDirectory();
    bool ok() const { return ok_; }
    QString dir() const { return dir_.path(); }
    vg::data::Connection& base() { return *base_; }

    void exec(const QString& sql);
    static QString quoted(const QString& text); // an SQL literal, NULL for a null string

    void firm(qint64 id, const QString& name, bool html = false, const QString& htmlPath = {},
              qint64 noteId = 0, qint64 privateId = 0);
    // number < 0: BUILDING_NUMBER NULL.
    void address(qint64 id, qint64 firmId, qint64 cityId, qint64 streetId, int number,
                 const QString& letter = {}, const QString& office = {}, const QString& note = {});
    void phone(qint64 addressId, const QString& number, qint64 noteId = 0);
    void rubric(qint64 id, const QString& name);
    void link(qint64 addressId, qint64 rubricId, bool banner = false);

    // A file inside the installation folder (for the extra pages).
    void writeFile(const QString& relativePath, const QByteArray& bytes);

private:
    QTemporaryDir dir_;
    std::unique_ptr<vg::data::Connection> base_;
    bool ok_ = false;
};

// Firms of the card and search cases, in list order (sorted by NAME as 1251 bytes):
//  1 "100% КАЧЕСТВО" (4)  house number 0 on a highway
//  2 "АЛЬФА" (1)          everything: full name, two addresses in two towns, phones with a
//                         remark and with one that points nowhere, e-mail, two web addresses,
//                         ownership, note, rubrics (a banner on "Кафе"), page "alfa.html"
//  3 "БАРС" (8)           page named "..\secret.html"
//  4 "БЕТА" (2)           only an address on a square; a blank note
//  5 "БУК" (9)            page "missing.html"
//  6 "ГАММА" (5)          no address; note "ПРОДАЖА ЧАЯ И КОФЕ"; an e-mail with encoded
//                         mail parameters
//  7 "Д'АРТАНЬЯН" (3)     street not found; web "ab", "httpfile:///etc/passwd",
//                         "file:///etc/passwd" and "javascript:alert(1)"
//  8 "ДЕЛЬТА" (6)         81 addresses in town 1
//  9 "ЕЖИК" (7)           no data: only empty full name, e-mail and web rows
// Rubrics: "АВТОСЕРВИС" (1: АЛЬФА at both addresses, БЕТА), "БАНКИ" (2: АЛЬФА, 100%),
// "КАФЕ" (4: АЛЬФА, with a banner), "ПУСТАЯ РУБРИКА" (5: no firm).
void addSampleFirms(TestDirectory& d);
constexpr int kSampleFirms = 9;
