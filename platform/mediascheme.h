#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

namespace lyravo {

// The private scheme through which the page of the player server plays local files, which a
// page served over HTTP may not load as file: URLs: "lyravo-media:" followed by the file's
// absolute path, percent-encoded.
inline constexpr char kMediaScheme[] = "lyravo-media";

// Makes the scheme known to the web engine; must run before the application object exists.
void registerMediaScheme();

// Serves the scheme's requests: the file that `fileFor` names (the request's URL and the
// origin of the page that made it), read from disk with range requests, or "not found" when
// `fileFor` refuses with the empty text.
class MediaSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using FileFor = std::function<QString(const QUrl& url, const QUrl& initiator)>;
    explicit MediaSchemeHandler(FileFor fileFor, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    FileFor fileFor_;
};

} // namespace lyravo
