#pragma once

#include <QWidget>

class QTextBrowser;

namespace vg::app {

// A reference tab: one fixed HTML page of the installation, loaded the first time the tab is
// shown and kept for the run. The page is found without regard to letter case
// ("HTML/SLUJBI/SPRAVKA.HTML" as copied from a CD).
class ReferencePage : public QWidget {
    Q_OBJECT
public:
    ReferencePage(const QString& viewerName, QString appDir, QString relativePath,
                  QWidget* parent = nullptr);
    void loadOnce();
    bool loaded() const { return loaded_; }
    int loadCount() const { return loadCount_; }
    QTextBrowser* viewer() const { return viewer_; }

private:
    QTextBrowser* viewer_;
    QString appDir_;
    QString relativePath_;
    bool loaded_ = false;
    int loadCount_ = 0;
};

} // namespace vg::app
