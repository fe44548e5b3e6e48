#include "app/theme/app_theme.h"

#include "app/theme/capsule_tokens.h"

namespace ks {

QColor AppTheme::accent() const {
    return QColor::fromRgba(tokens::kAccent);
}
QString AppTheme::fontFamily() const {
    return QString::fromLatin1(tokens::kFontFamily);
}
int AppTheme::dialogRadius() const {
    return tokens::kDialogRadius;
}
int AppTheme::animationMs() const {
    return tokens::kThemeAnimationMs;
}

} // namespace ks
