import QtQuick
import QtWebEngine
import Kestrova

// The embedded web view of the browser page, confined by its BrowserPage: a main-frame
// navigation the page does not allow is dropped here and opened in the user's browser.
Item {
    id: holder
    property var model: null
    function goBack() { web.goBack() }
    function goForward() { web.goForward() }
    function reload() { web.reload() }

    WebEngineView {
        id: web
        anchors.fill: parent
        url: holder.model ? holder.model.initialUrl : ""
        onNavigationRequested: function(request) {
            if (!request.isMainFrame || !holder.model)
                return
            // History and reloads stay among pages that were allowed; a redirect follows the
            // page that was allowed to load.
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
