/*
 * Runs the window's field reads one at a time, whether the timer or the page asks, and switches
 * the timer between its own pace and the slow one.
 */
#include "player/bridge/pagepace.h"

#include "common/urlcode.h"
#include "platform/browser.h"
#include "player/bridge/documentguard.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace lyravo {

PagePace::PagePace(QTimer& timer, Browser& browser, QObject& context,
                   std::function<void()> tickOnce)
    : timer_(timer)
    , browser_(browser)
    , tickOnce_(std::move(tickOnce)) {
    connections_ = {
        QObject::connect(&browser, &Browser::lookNow, &context, [this] { lookNow(); }),
        QObject::connect(&browser, &Browser::beforeNavigate, &context, [this] { readFast(); }),
        QObject::connect(&browser, &Browser::documentComplete, &context, [this] { readFast(); }),
    };
}

PagePace::~PagePace() {
    // The slots capture `this`, and `context` may outlive it: a connection left standing would
    // call a destroyed object.
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
}

void PagePace::watch(const QList<FieldName>& fields, const QString& site) {
    site_ = site;
    browser_.watchFields(fields, urlOrigin(site));
}

void PagePace::tick() {
    if (ticking_ || closed_)
        return;
    {
        const QScopedValueRollback guard(ticking_, true);
        tickOnce_();
    }
    // Only a running channel takes the look that came meanwhile: a handler that closed the
    // window or saw the page go leaves it stopped.
    while (lookAgain_ && !closed_ && timer_.isActive()) {
        // Cleared before the tick, so that a look arriving during it brings one more round.
        lookAgain_ = false;
        const QScopedValueRollback guard(ticking_, true);
        tickOnce_();
    }
    // A look left over because the timer stopped is dropped, or it would cause an extra tick after
    // a restart.
    lookAgain_ = false;
}

void PagePace::lookNow() {
    if (closed_)
        return;
    if (ticking_) {
        lookAgain_ = true;
        readSlowly();
        return;
    }
    if (!timer_.isActive())
        return;
    readSlowly();
    tick();
}

void PagePace::close() {
    closed_ = true;
    timer_.stop();
}

// The shown document's watch works: the timer becomes the slow safety read.
void PagePace::readSlowly() {
    // The first test protects fastInterval_: with a timer of 200 ms the first look stores 200 and
    // sets 3000; without the test a second look would store 3000 and the timer's own pace would be
    // lost.
    if (timer_.intervalAsDuration() == kSafetyReadInterval || !showsDocumentBelow(browser_, site_))
        return;
    fastInterval_ = timer_.intervalAsDuration();
    timer_.setInterval(kSafetyReadInterval);
}

void PagePace::readFast() {
    if (fastInterval_.count() > 0 && timer_.intervalAsDuration() != fastInterval_)
        timer_.setInterval(fastInterval_);
}

} // namespace lyravo
