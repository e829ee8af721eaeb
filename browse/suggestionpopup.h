#pragma once

#include "browse/suggestiontexts.h"
#include "data/suggestionindex.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
#include <QListWidget>

namespace vg::data {
class Connection;
}

namespace vg::browse {

// The list that drops down under a search box while it is typed in: not a window of its own,
// so the box keeps the focus and its keys. Up and Down choose an entry, Enter opens the chosen
// one (Enter with none chosen is left to the box), Escape or a click elsewhere closes it.
class SuggestionPopup : public QObject {
    Q_OBJECT
public:
    using Source = std::function<std::shared_ptr<const vg::data::SuggestionIndex>()>;
    // source gives the index while it is current, else none (then nothing is suggested).
    SuggestionPopup(QLineEdit* edit, vg::data::Connection& base, Source source, QObject* parent = nullptr);
    ~SuggestionPopup() override;

    QListWidget* list() const { return list_; }
    bool isShown() const;
    void hide();
    // The entries shown (the line about the other layout is not one).
    const std::vector<vg::data::Suggestion>& entries() const { return entries_; }

signals:
    void firmChosen(qint64 firmId);
    void rubricChosen(qint64 rubricId);
    void streetChosen(qint64 streetId);
    void failed(const QString& message); // the texts of the entries could not be read

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refresh(const QString& text);
    void show(const vg::data::Suggestions& found, const std::vector<SuggestionLine>& lines);
    bool moveChoice(int step);
    void choose(int row);
    int firstEntryRow() const { return header_ ? 1 : 0; }

    QLineEdit* edit_;
    QPointer<QListWidget> list_; // a child of the box's window while shown
    SuggestionTexts texts_;
    Source source_;
    std::vector<vg::data::Suggestion> entries_;
    bool header_ = false;
};

} // namespace vg::browse
