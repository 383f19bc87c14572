#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace lyravo {

class Forms;
class frmMain;

// The cache window: lists the cache that the hosted browsers share (the download cache's
// files by their source URLs and the web engine's HTTP cache) and empties it, cookies
// excepted. It is never shown; only its clearing is seen.
class Cache final : public QWidget {
    Q_OBJECT
public:
    explicit Cache(Forms& forms);

    QListWidget* List1;    // one source URL per entry
    QLabel* Label1;        // "<count> files listed."
    QPushButton* Command2; // "Delete Selected"
    QPushButton* Command3; // "Delete All"

    // Lists the entries into List1.
    void listCache();
    // Deletes every entry whose URL lacks "Cookie" (letter case counts), then lists again.
    void Clear();

private:
    Forms& forms_;
};

// Command "cache": the clearing, then the toast "Cache Cleared".
void clearCache(frmMain& main, const QString& unused);

} // namespace lyravo
