#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include "platform/page.h"

#include <chrono>
#include <functional>

class QObject;
class QTimer;

namespace lyravo {

class Browser;

// When a window reads the request fields of its page. A tick runs at once when the page says
// "look now" (the browser's watch of the fields) and on the window's timer. The timer reads at
// its own pace until the shown document has said "look now" once, and from then on every
// kSafetyReadInterval: the timer, once the page's only way to reach the host, is the fallback
// for a page that writes its field in a way the watch cannot see. A new document reads at the
// timer's own pace again until it says "look now" itself.
//
// One tick at a time: field reads wait in a local event loop, where the next tick may already
// arrive; a look that comes meanwhile (the page answering an emptied field at once, or during
// a handler's dialog) runs one more tick after it, never one inside it. A stopped timer is a
// closed channel, except while a tick's handler holds it.
class PagePace {
public:
    static constexpr std::chrono::milliseconds kSafetyReadInterval{3000};

    // `tickOnce` reads the fields and carries out at most one request. The connections to the
    // browser live as long as this object and `context`.
    PagePace(QTimer& timer, Browser& browser, QObject& context, std::function<void()> tickOnce);
    ~PagePace();
    PagePace(const PagePace&) = delete;
    PagePace& operator=(const PagePace&) = delete;

    // Asks the browser to watch `fields` in the documents of `site`, from the next document on;
    // only a document of `site` slows the timer down.
    void watch(const QList<FieldName>& fields, const QString& site);
    void tick();
    void lookNow();
    // No tick does anything any more, one under way included.
    void close();
    bool isClosed() const { return closed_; }
    // The site given to watch: the one whose documents the window trusts.
    const QString& site() const { return site_; }

private:
    void readSlowly();
    void readFast();

    QTimer& timer_;
    Browser& browser_;
    std::function<void()> tickOnce_;
    QString site_;
    bool ticking_ = false;
    bool lookAgain_ = false; // a "look now" arrived while a tick ran
    bool closed_ = false;
    std::chrono::milliseconds fastInterval_{0}; // the timer's own pace, kept while it reads slowly
    QList<QMetaObject::Connection> connections_;
};

} // namespace lyravo
