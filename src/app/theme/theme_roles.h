#pragma once

#include "app/theme/capsule_tokens.h"

#include <QColor>

// Every colour, radius and size the views draw with, by role: X(role, value). Each role becomes
// the property AppTheme.role. Views never write a colour of their own.

namespace ks::theme {

inline QColor rgb(QRgb value) {
    return QColor::fromRgb(value);
}
inline QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}
// White or black at a fraction of full opacity, for washes over the dark capsule.
inline QColor whiteAt(float alpha) {
    return QColor::fromRgbF(1, 1, 1, alpha);
}

} // namespace ks::theme

// clang-format off

#define KS_THEME_COLORS(X)                                                              \
    /* brand and surfaces */                                                            \
    X(accent, argb(tokens::kAccent))                                                    \
    X(onAccent, rgb(0xFFFFFF))             /* text and icons on an accent fill */       \
    X(surface, rgb(0xFFFFFF))              /* sheet, menus, cards, round buttons */     \
    X(surfaceCompact, argb(0xF7FFFFFF))    /* the launcher while it is only the bar */  \
    X(surfaceSubtle, rgb(0xF7F8FA))        /* sidebar, placeholder box */               \
    X(frameEdge, whiteAt(0.08f))           /* hairline round the launcher frame */      \
    /* text */                                                                          \
    X(textPrimary, rgb(0x1F2329))                                                       \
    X(textBody, rgb(0x41464F))                                                          \
    X(textMuted, rgb(0x8A8F98))                                                         \
    X(textFaint, rgb(0xA0A6B0))            /* field hint, result group headers */       \
    X(textMatch, rgb(0x2F6FEB))            /* the matched part of a file name */        \
    /* icons */                                                                         \
    X(iconMuted, rgb(0x6B717B))                                                         \
    X(iconChevron, rgb(0xB0B6BF))                                                       \
    X(iconReveal, rgb(0x5B8DEF))           /* show a file in its folder */              \
    X(fileTone, rgb(0x7F8FA6))             /* a file whose kind has no colour */        \
    /* fields, controls and rows */                                                     \
    X(fieldBackground, rgb(0xF2F4F7))                                                   \
    X(focusRing, rgb(0xC9DAF8))            /* focused field, hovered card, spinner */   \
    X(chipBackground, rgb(0xEEF1F6))       /* attachment chip, inactive tab */          \
    X(controlHover, rgb(0xE4E7EC))         /* buttons inside the field */               \
    X(selectedWash, rgb(0xE3ECFB))         /* tag, open menu button, selected view */   \
    X(categoryChip, rgb(0xF0F2F5))                                                      \
    X(categoryChipHover, rgb(0xE8ECF2))                                                 \
    X(sidebarHover, rgb(0xEEF1F5))                                                      \
    X(rowHover, rgb(0xF4F6F9))             /* result row, round button */               \
    X(rowSelected, rgb(0xEAF2FD))                                                       \
    X(revealHover, rgb(0xDDE6F5))                                                       \
    X(cardHover, rgb(0xF4F7FC))                                                         \
    X(border, rgb(0xEAECEF))               /* cards, placeholder box */                 \
    X(menuBorder, rgb(0xE3E6EB))                                                        \
    X(divider, rgb(0xEEF0F3))              /* tool menu */                              \
    X(dividerSoft, rgb(0xE6E9EE))          /* sidebar, round button outline */          \
    /* splash and error panel */                                                        \
    X(splashCentre, rgb(0x1E2A3A))                                                      \
    X(splashEdge, rgb(0x0B0F16))                                                        \
    X(splashTitle, rgb(0xFFFFFF))                                                       \
    X(splashTagline, rgb(0xB8C4D6))                                                     \
    X(errorIcon, rgb(0xE53935))                                                         \
    X(errorDetail, rgb(0x666666))                                                       \
    /* the capsule bar */                                                               \
    X(capsuleIndigo, rgb(0x6366F1))                                                     \
    X(capsuleCyan, rgb(0x22D3EE))                                                       \
    X(capsulePanel, rgb(0x202A3C))                                                      \
    X(capsuleText, rgb(0xFFFFFF))                                                       \
    X(capsuleTextDim, whiteAt(0.6f))                                                    \
    X(capsuleTextSoft, whiteAt(0.75f))                                                  \
    X(capsuleOutline, whiteAt(0.3f))                                                    \
    X(capsuleTrack, whiteAt(0.15f))                                                     \
    X(capsuleButton, whiteAt(0.06f))                                                    \
    X(capsuleButtonHover, whiteAt(0.16f))                                               \
    X(capsuleSuccess, rgb(0x22C55E))                                                    \
    X(capsuleError, rgb(0xEF4444))                                                      \
    X(capsuleSun, rgb(0xFBBF24))                                                        \
    /* automation: the recording mark and the step kinds */                             \
    X(recordingRed, rgb(0xE53935))                                                      \
    X(stepClick, argb(0xFF4A90D9))                                                      \
    X(stepRightClick, argb(0xFF60A5FA))                                                 \
    X(stepInput, argb(0xFF0984E3))                                                      \
    X(stepKey, argb(0xFF636E72))                                                        \
    X(stepScroll, argb(0xFF00B894))                                                     \
    X(stepDrag, argb(0xFFE17055))                                                       \
    X(stepOther, argb(0xFF9A9AA5))                                                      \
    /* tool screens: the JSON result panel, outcome colours */                          \
    X(codePanel, rgb(0x1E1E1E))                                                         \
    X(codePanelEdge, rgb(0x67C23A))                                                     \
    X(codeText, rgb(0x333333))                                                          \
    X(successText, rgb(0x67C23A))                                                       \
    X(warningText, rgb(0xE6A23C))                                                       \
    X(dangerText, rgb(0xF56C6C))                                                        \
    X(dangerWash, rgb(0xFEF0F0))

#define KS_THEME_SIZES(X)                                                               \
    /* corner radii; circles take half their width instead */                           \
    X(launcherRadius, 14)                                                               \
    X(fieldRadius, 12)                     /* field, tool menu, sidebar, boxes */       \
    X(cardRadius, 10)                                                                   \
    X(badgeRadius, 9)                                                                   \
    X(controlRadius, 8)                    /* tags, tabs, small buttons, list items */  \
    /* font pixel sizes */                                                              \
    X(fontCaption, 11)                                                                  \
    X(fontLabel, 12)                                                                    \
    X(fontBody, 13)                                                                     \
    X(fontRowTitle, 14)                                                                 \
    X(fontHeading, 15)                                                                  \
    X(fontInput, 16)                                                                    \
    X(fontPageTitle, 18)                                                                \
    X(fontSplashTitle, 28)                                                              \
    X(fontSplashTagline, 15)                                                            \
    X(fontErrorIcon, 36)                                                                \
    /* launcher parts */                                                                \
    X(searchBarHeight, 48)                                                              \
    X(fieldHeight, 44)                                                                  \
    X(roundButtonSize, 40)                                                              \
    X(toolButtonSize, 28)                                                               \
    X(tagHeight, 26)                                                                    \
    X(tabHeight, 28)                                                                    \
    X(categoryChipHeight, 28)                                                           \
    X(toolMenuWidth, 360)                                                               \
    X(sidebarWidth, 150)                                                                \
    X(sidebarItemHeight, 32)                                                            \
    X(sidebarActionHeight, 30)                                                          \
    X(panelCardHeight, 60)                                                              \
    X(badgeSize, 34)                                                                    \
    X(rowIconSize, 20)                     /* badge glyph, round button glyph */        \
    X(resultRowHeight, 52)                                                              \
    X(messageRowHeight, 44)                /* spinner and "nothing found" rows */       \
    X(headerRowHeight, 30)                                                              \
    X(groupRowHeight, 24)

// clang-format on
