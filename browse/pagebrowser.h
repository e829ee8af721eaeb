#pragma once

#include <QTextBrowser>

namespace vg::browse {

// A text browser that takes a page and its pictures only from regular local files of a bounded
// size: a page of the data may name a device, a pipe or a huge file (<img src="/dev/zero">),
// and the plain browser reads whatever it names whole.
class PageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr qint64 maxPageBytes = 8 << 20;
    static constexpr qint64 maxPictureBytes = 16 << 20;

    explicit PageBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString localFileOf(const QUrl& name) const;
};

} // namespace vg::browse
