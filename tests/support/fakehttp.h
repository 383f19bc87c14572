#pragma once

#include "platform/http.h"

#include <QHash>
#include <QStringList>

namespace lyravo::test {

// Answers scripted per URL; an unscripted URL gets no answer, as a server that is down.
class FakeHttp final : public Http {
public:
    std::optional<HttpResponse> get(const QString& url) override {
        requests.append(url);
        return answers.value(url, std::nullopt);
    }

    QHash<QString, std::optional<HttpResponse>> answers;
    QStringList requests;
};

} // namespace lyravo::test
