#include "app/capsule_entry.h"
#include "host/capsule_host_main.h"

#include <QByteArray>
#include <QtGlobal>

// The capsule bar as a program of its own: it links only what the bar draws with, so none of
// the main role's libraries (documents, OCR, network, crypto, widgets) are mapped into it.
int main(int argc, char** argv) {
    // Whatever reads the role from the environment sees the capsule, also when the program is
    // started by hand.
    if (!qEnvironmentVariableIsSet("KESTROVA_CAPSULE"))
        qputenv("KESTROVA_CAPSULE", QByteArrayLiteral("1"));
    return ks::runCapsuleHost(argc, argv, &ks::capsuleAppMain);
}
