#include "platform/end_programs.h"

#include <QProcess>
#include <unistd.h>

namespace ks::platform {

bool endProgramsNamed(const std::string& imageName) {
    if (imageName.empty())
        return false;
    // Only this user's programs, and only exactly that name. pkill never matches itself.
    return QProcess::startDetached(QStringLiteral("pkill"),
                                   {QStringLiteral("-KILL"), QStringLiteral("-U"),
                                    QString::number(::getuid()), QStringLiteral("-x"),
                                    QString::fromStdString(imageName)});
}

} // namespace ks::platform
