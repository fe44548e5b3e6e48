/*
 * Defines AppTheme's getters. Font, dialog radius and animation time come from the shared tokens,
 * and every colour and size getter is generated from the role lists in theme_roles.h.
 */
#include "app/theme/app_theme.h"

#include "app/theme/capsule_tokens.h"

namespace ks {

QString AppTheme::fontFamily() const {
    return QString::fromLatin1(tokens::kFontFamily);
}
int AppTheme::dialogRadius() const {
    return tokens::kDialogRadius;
}
int AppTheme::animationMs() const {
    return tokens::kThemeAnimationMs;
}

using namespace theme;

// Each X(role, value) expands into a const getter returning value. The value is evaluated on every
// call, and the using-directive above lets it name rgb, argb and whiteAt unqualified.
#define KS_THEME_COLOR_DEFINITION(role, value)                                                     \
    QColor AppTheme::role() const {                                                                \
        return value;                                                                              \
    }
#define KS_THEME_SIZE_DEFINITION(role, value)                                                      \
    int AppTheme::role() const {                                                                   \
        return value;                                                                              \
    }
KS_THEME_COLORS(KS_THEME_COLOR_DEFINITION)
KS_THEME_SIZES(KS_THEME_SIZE_DEFINITION)
#undef KS_THEME_COLOR_DEFINITION
#undef KS_THEME_SIZE_DEFINITION

} // namespace ks
