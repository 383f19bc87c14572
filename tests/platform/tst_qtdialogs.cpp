// The real dialogs belong to the window that asks: its child, modal to it, and above it even
// when it stays on top of every other window (the mini player).

#include "platform/qtdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

struct SeenDialog {
    bool seen = false;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    bool topmost = false;
    QString text; // a message box's text as its label shows it
    Qt::TextFormat format = Qt::AutoText;
};

// Runs `ask` and notes the modal dialog it shows, then cancels that dialog.
SeenDialog watchDialog(const std::function<void()>& ask) {
    SeenDialog seen;
    QTimer::singleShot(0, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog)
            return;
        seen.seen = true;
        seen.parent = dialog->parentWidget();
        seen.modality = dialog->windowModality();
        seen.topmost = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            seen.text = box->text();
            seen.format = box->textFormat();
        }
        dialog->reject();
    });
    ask();
    return seen;
}

} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogsBelongToTheAskingWindow_data();
    void dialogsBelongToTheAskingWindow();
    void messageTextIsPlain();
};

void TestQtDialogs::dialogsBelongToTheAskingWindow_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("owner"); // "none", "normal", "topmost", "child of topmost"

    for (const QString& kind : {u"open"_s, u"save"_s, u"folder"_s, u"message"_s})
        for (const QString& owner : {u"none"_s, u"normal"_s, u"topmost"_s, u"child of topmost"_s})
            QTest::newRow(qPrintable(kind + u", " + owner)) << kind << owner;
}

void TestQtDialogs::dialogsBelongToTheAskingWindow() {
    QFETCH(QString, kind);
    QFETCH(QString, owner);
    QWidget window;
    if (owner.contains(u"topmost"_s))
        window.setWindowFlag(Qt::WindowStaysOnTopHint);
    window.show();
    QWidget* child = new QWidget(&window);
    QWidget* asking = owner == u"none"_s ? nullptr : owner.startsWith(u"child"_s) ? child : &window;

    QtDialogs dialogs(u"Lyravo Player"_s);
    const SeenDialog seen = watchDialog([&] {
        const FileDialogSettings settings{u"Pick"_s, u"All Files (*)"_s, QString(), true};
        if (kind == u"open"_s)
            QVERIFY(dialogs.openFiles(asking, settings).isEmpty());
        else if (kind == u"save"_s)
            QVERIFY(dialogs.saveFile(asking, settings).isEmpty());
        else if (kind == u"folder"_s)
            QVERIFY(dialogs.pickFolder(asking, u"Folder"_s).isEmpty());
        else
            dialogs.messageBox(asking, u"Text"_s, MessageButtons::Ok, MessageIcon::None, QString());
    });
    QVERIFY(seen.seen);
    QCOMPARE(seen.parent, asking ? &window : nullptr);
    QCOMPARE(seen.modality, asking ? Qt::WindowModal : Qt::ApplicationModal);
    QCOMPARE(seen.topmost, owner.contains(u"topmost"_s));
}

// Texts from pages and links reach message boxes: markup in them stays text.
void TestQtDialogs::messageTextIsPlain() {
    QWidget window;
    window.show();
    QtDialogs dialogs(u"Lyravo Player"_s);
    const QString text = u"<b>bold</b> <img src=x>"_s;
    const SeenDialog seen = watchDialog([&] {
        dialogs.messageBox(&window, text, MessageButtons::Ok, MessageIcon::None, QString());
    });
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
