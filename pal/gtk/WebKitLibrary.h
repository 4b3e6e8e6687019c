#pragma once
// pal::gtk::WebKitLibrary: WebKitGTK, loaded the first time a web view is made rather than at start-up.
// The library and the hundred-odd libraries it needs take about 0.15 s to load and relocate, which every
// start of the player paid though most sessions never open the browser window. The functions the web
// view engine calls are looked up once; the headers are used for their types only.

#include <webkit/webkit.h>

namespace pal::gtk {

struct WebKitLibrary {
  // The loaded library's functions, or null when WebKitGTK cannot be loaded (said once in the log). The
  // library stays loaded for the rest of the process. Main thread only.
  static const WebKitLibrary* get();

  decltype(&webkit_web_view_new) webViewNew;
  decltype(&webkit_web_view_get_back_forward_list) getBackForwardList;
  decltype(&webkit_web_view_stop_loading) stopLoading;
  decltype(&webkit_web_view_load_request) loadRequest;
  decltype(&webkit_web_view_go_back) goBack;
  decltype(&webkit_web_view_go_forward) goForward;
  decltype(&webkit_web_view_reload) reload;
  decltype(&webkit_web_view_evaluate_javascript) evaluateJavaScript;
  decltype(&webkit_web_view_evaluate_javascript_finish) evaluateJavaScriptFinish;
  decltype(&webkit_web_view_get_title) getTitle;
  decltype(&webkit_web_view_get_estimated_load_progress) getEstimatedLoadProgress;
  decltype(&webkit_web_view_get_uri) getURI;
  decltype(&webkit_web_view_can_go_back) canGoBack;
  decltype(&webkit_web_view_can_go_forward) canGoForward;
  decltype(&webkit_uri_request_new) uriRequestNew;
  decltype(&webkit_uri_request_get_uri) uriRequestGetURI;
  decltype(&webkit_uri_request_get_http_method) uriRequestGetHTTPMethod;
  decltype(&webkit_navigation_action_get_request) navigationActionGetRequest;
  decltype(&webkit_navigation_action_is_user_gesture) navigationActionIsUserGesture;
  decltype(&webkit_navigation_policy_decision_get_navigation_action) navigationDecisionGetAction;
  decltype(&webkit_policy_decision_use) policyDecisionUse;
  decltype(&webkit_policy_decision_ignore) policyDecisionIgnore;
  decltype(&webkit_network_error_quark) networkErrorQuark;
  decltype(&webkit_file_chooser_request_get_select_multiple) fileChooserGetSelectMultiple;
  decltype(&webkit_file_chooser_request_get_mime_types) fileChooserGetMimeTypes;
  decltype(&webkit_file_chooser_request_select_files) fileChooserSelectFiles;
  decltype(&webkit_file_chooser_request_cancel) fileChooserCancel;
};

}  // namespace pal::gtk
