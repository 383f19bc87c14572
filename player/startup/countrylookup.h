#pragma once

#include "platform/http.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace lyravo {

// The start's country lookup, begun as soon as the web site is known so that it runs while the
// rest of the program and the web engine start; the start page waits for its answer, so the
// lookup is still the first request. One lookup per web site.
class CountryLookup {
public:
    using Answered = std::function<void(const QString& country)>;

    // Starts the lookup of `webSite` unless that one has been started already.
    void start(Http& http, const QString& webSite);
    // `done` gets the country of `webSite` (countryFromAnswer): at once when the answer is
    // there, otherwise on the thread of `context` when it comes, and never once `context` is
    // gone. Starts the lookup when it has not been.
    void whenAnswered(Http& http, const QString& webSite, QObject* context, Answered done);

private:
    std::optional<QString> webSite_;
    QFuture<std::optional<HttpResponse>> answer_;
};

} // namespace lyravo
