/*
 * Shows one local HTML page in a browser widget laid out without margins. The constructor only
 * sets up the viewer; the file is looked up and read in loadOnce(), which does its work on the
 * first call alone. Links in the page are not followed.
 */
#include "referencepage.h"

#include "browse/pagebrowser.h"
#include "data/filenames.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vg::app {

ReferencePage::ReferencePage(const QString& viewerName, QString appDir, QString relativePath,
                             QWidget* parent)
    : QWidget(parent), viewer_(new browse::PageBrowser(this)), appDir_(std::move(appDir)),
      relativePath_(std::move(relativePath)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(viewer_);
    viewer_->setObjectName(viewerName);
    viewer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewer_->setOpenLinks(false); // the pages are fixed; no navigation away from them
    QFont font(QStringLiteral("Arial"));
    viewer_->document()->setDefaultFont(font);
    viewer_->document()->setDefaultStyleSheet(
        QStringLiteral("pre, code, tt { font-family: 'Courier New', monospace; }"));
}

void ReferencePage::loadOnce() {
    if (loaded_)
        return;
    // Set before the lookup, so a missing page is not searched for again; loadCount_ counts that
    // attempt too.
    loaded_ = true;
    ++loadCount_;
    const QString file = data::findFileNoCase(appDir_, relativePath_);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return; // a missing page leaves the viewer empty
    viewer_->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
}

} // namespace vg::app
