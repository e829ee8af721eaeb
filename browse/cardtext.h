#pragma once

#include "browse/mapaddress.h"

#include <QString>
#include <QUrl>

namespace vg::browse {

// The texts of a firm card, as pure functions: the card, the report text and the map all
// write an address the same way.

constexpr int kAddressLineWidth = 140;
constexpr int kWebAddressWidth = 50;
constexpr int kPhoneRemarkWidth = 130;

// One address row with its town and street already looked up (empty when not found).
struct AddressParts {
    QString town;
    QString street;
    bool hasNumber = false; // BUILDING_NUMBER present (not NULL)
    QString number;         // BUILDING_NUMBER as text
    QString buildingChar;
    QString office;
    QString note;
};

// How a house number 0 is written: the firm list's card stops after the street, the other
// cards write ", 0" like any number.
enum class ZeroHouse { EndsLine, Written };

// Town; then ", " street (without a street the town stands alone); then ", " number, the
// letter joined to it, "-" office and "  (" note ")", each only when present. At most 140
// characters.
QString addressLine(const AddressParts& address, ZeroHouse zero);

// Whether the address line reaches the house number (and so the address may be mapped).
bool lineHasHouse(const AddressParts& address, ZeroHouse zero);

// The map entry of an address: the street without "ул.", normalised into name and type; the
// house number and its letter in small letters after a blank.
MapAddress mapAddressFor(const QString& street, const QString& number, const QString& buildingChar);

// A phone node: the number, or the number, two blanks and the remark in brackets.
QString phoneText(const QString& number, const QString& remark);

// A web node: NAME when it starts with "www." or "http", else "http://" + NAME; at most 50.
QString webAddress(const QString& name);

// Whether a web value names a scheme of its own other than http and https ("file:",
// "javascript:", "C:\..."): such a value is shown as it stands and opens nothing. A host
// with its port ("firm.ru:8080") names no scheme.
bool hasOtherScheme(const QString& name);

// The text and the link string of a web node: a value naming http or https (in any letter
// case) as it stands, a value of another scheme as plain text with no link, any other value
// by webAddress().
struct WebNode {
    QString text;
    QString link; // empty: nothing is opened
};
WebNode webNode(const QString& name);

// An e-mail address as stored that may go to the mail program: local part "@" domain, with
// no "?", "&", "#", "%", blanks or control characters.
bool isMailAddress(const QString& address);

// What a click on a link string may open: "mailto:" with a valid address (isMailAddress),
// "http:" and "https:" targets with a host, and "www...." as "http://www....". Anything
// else gives an invalid URL and is not opened.
QUrl linkTarget(const QString& link);

// The file of an extra page: HTML_PATH inside the "Html" folder of the installation. A
// name that would leave that folder (absolute, a drive, "..") is treated as no file; so is
// a name the folder does not hold. Letter case is ignored, as everywhere in the installation.
QString htmlPageFile(const QString& appDir, const QString& htmlPath);

} // namespace vg::browse
