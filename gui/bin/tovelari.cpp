// tovelari: the desktop program. Shows the main window "Form1" and runs the
// windows until the program ends.
#include <QApplication>
#include <cstdio>

#include "app/registry.h"
#include "core/file_common.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovelari"));
    tv::UseJapaneseFont();

    tv::App& app = tv::App::instance();
    tv::QtMirror mirror;
    mirror.install(app);
    tv::RegisterAllForms(app);
    if (!app.hasForm("Form1")) {
        std::fprintf(stderr, "tovelari: the main window Form1 is not registered\n");
        return 1;
    }
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    int rc = 0;
    if (!app.ended()) rc = QApplication::exec();
    // Windows still open when the loop stopped go with their widgets first.
    app.end();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mirror.uninstall();
    tv::EndWorkFiles();
    return rc;
}
