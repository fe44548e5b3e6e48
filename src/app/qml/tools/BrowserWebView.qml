import QtQuick
import QtWebEngine
import Kestrova

// The embedded web view of the browser page, confined by its BrowserPage: a main-frame
// navigation the page does not allow is dropped here and opened in the user's browser.
Item {
    id: holder
    property var model: null
    function goBack() { if (view.item) view.item.goBack() }
    function goForward() { if (view.item) view.item.goForward() }
    function reload() { if (view.item) view.item.reload() }

    // Made only for a page: the web engine starts with its first view.
    Loader {
        id: view
        anchors.fill: parent
        active: holder.model !== null
        sourceComponent: Component {
            WebEngineView {
                id: web
                url: holder.model.initialUrl
                onNavigationRequested: function(request) {
                    if (!request.isMainFrame || !holder.model)
                        return
                    // History and reloads stay among pages that were allowed; a redirect
                    // follows the page that was allowed to load.
                    if (request.navigationType === WebEngineNavigationRequest.BackForwardNavigation
                            || request.navigationType === WebEngineNavigationRequest.ReloadNavigation
                            || request.navigationType === WebEngineNavigationRequest.RedirectNavigation)
                        return
                    if (!holder.model.allowInside(request.url))
                        request.action = WebEngineNavigationRequest.IgnoreRequest
                }
                onNewWindowRequested: function(request) {
                    if (holder.model && holder.model.allowInside(request.requestedUrl))
                        web.url = request.requestedUrl
                }
                onUrlChanged: if (holder.model) holder.model.setCurrentUrl(url)
                onLoadingChanged: function(info) { if (holder.model) holder.model.loading = web.loading }
            }
        }
    }
}
