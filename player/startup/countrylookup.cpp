/*
 * Fetches the country answer in the background and passes it to a callback; whenAnswered goes
 * through start, so an early and a late call for the same web site share one request.
 */
#include "player/startup/countrylookup.h"

#include "player/startup/startpage.h"

#include <QPointer>

#include <utility>

namespace lyravo {

void CountryLookup::start(Http& http, const QString& webSite) {
    if (webSite_ == webSite)
        return;
    webSite_ = webSite;
    answer_ = http.getInBackground(countryLookupUrl(webSite));
}

void CountryLookup::whenAnswered(Http& http, const QString& webSite, QObject* context,
                                 Answered done) {
    start(http, webSite);
    // Often there already: the lookup began before the main window was made.
    if (answer_.isFinished()) {
        done(countryFromAnswer(answer_.result()));
        return;
    }
    // The continuation runs in the thread of context; the QPointer is null once that object is
    // destroyed, and done is then skipped.
    answer_.then(context, [context = QPointer(context),
                           done = std::move(done)](const std::optional<HttpResponse>& answer) {
        if (context)
            done(countryFromAnswer(answer));
    });
}

} // namespace lyravo
