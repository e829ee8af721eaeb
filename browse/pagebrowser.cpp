/*
 * Turns each resource name a page asks for into a local file and hands back its bytes, or empty
 * bytes when no file is found or the bounded read fails. Names of built-in resources go on to the
 * base class instead.
 */
#include "browse/pagebrowser.h"

#include "data/boundedfile.h"

#include <QDebug>
#include <QFileInfo>
#include <QTextDocument>

namespace vg::browse {

PageBrowser::PageBrowser(QWidget* parent) : QTextBrowser(parent) {}

QString PageBrowser::localFileOf(const QUrl& name) const {
    // A name with another scheme, such as http, finds no file, so nothing is fetched for it.
    if (!name.scheme().isEmpty() && name.scheme() != QLatin1String("file"))
        return {};
    const QUrl base = source().isValid() ? source() : document()->baseUrl();
    const QUrl url = name.isRelative() && base.isValid() ? base.resolved(name) : name;
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    // The search paths serve relative names only, and only after the base address led to no
    // existing file.
    if (name.isRelative()) {
        for (const QString& dir : searchPaths()) {
            QString candidate = dir + u'/' + name.path();
            if (QFileInfo::exists(candidate))
                return candidate;
        }
    }
    return {};
}

QVariant PageBrowser::loadResource(int type, const QUrl& name) {
    if (name.scheme() == QLatin1String("qrc"))
        return QTextBrowser::loadResource(type, name); // built into the program
    // An empty value, not a null one: for a null one the document reads the file itself.
    QVariant nothing = QByteArray("");
    const QString file = localFileOf(name);
    if (file.isEmpty())
        return nothing;
    // Whatever is not a picture, style sheets included, gets the page limit of 8 MiB.
    const qint64 limit = type == QTextDocument::ImageResource ? maxPictureBytes : maxPageBytes;
    std::optional<QByteArray> bytes = vg::data::readBoundedFile(file, limit);
    if (!bytes) {
        qWarning().noquote() << "page resource not read (not a regular file, unreadable or over"
                             << limit << "bytes):" << file;
        return nothing;
    }
    return *bytes;
}

} // namespace vg::browse
