#include "approval_page.h"

#include "html.h"

namespace vantrel::devservice {
namespace {

std::string message(std::string_view title, std::string_view text) {
  return Html::page(
      title, "<h1>" + Html::escape(title) + "</h1>\n<div class=\"card\"><p>" + Html::escape(text) + "</p></div>");
}

std::string codeForm() {
  return Html::page("Connect a device", R"(<h1>Connect a device</h1>
<div class="card"><form method="get" action="/device">
<p><label for="code">Enter the code shown in Vantrel desktop</label></p>
<p><input id="code" name="code" autocomplete="off" placeholder="ABCD-EFGH" maxlength="12"></p>
<p><button class="approve" type="submit">Continue</button></p>
</form></div>)");
}

std::string textField(const Json& object, const char* name) {
  const auto member = object.find(name);
  return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

}  // namespace

ApprovalPage::ApprovalPage(const Accounts& accounts, DeviceSignIns& signIns)
    : m_accounts(accounts), m_signIns(signIns) {}

void ApprovalPage::addTo(Router& router) {
  router.add("GET", "/device", Router::Audience::Anyone,
             [this](const Router::Call& call, httplib::Response& response) { show(call, response); });
  router.add("POST", "/device", Router::Audience::Anyone,
             [this](const Router::Call& call, httplib::Response& response) { decide(call, response); });
}

void ApprovalPage::show(const Router::Call& call, httplib::Response& response) {
  if (!call.request.has_param("code")) return Html::send(response, 200, codeForm());
  const auto signIn = m_signIns.find(call.request.get_param_value("code"));
  if (!signIn) {
    return Html::send(response, 404,
                      message("Unknown code",
                              "No sign-in request has this code. Check the code "
                              "shown in Vantrel desktop and try again."));
  }
  const auto token = m_signIns.issueFormToken(signIn->userCode);
  if (!token) {
    return Html::send(
        response, 410,
        message("Request closed", std::string("This sign-in request is ") + DeviceSignIns::stateName(signIn->state) +
                                      " and no longer waits for approval."));
  }
  const Json user = m_accounts.signInUser();
  const std::string userName = textField(user, "firstName") + " " + textField(user, "lastName");
  const std::string deviceName = signIn->deviceName.empty() ? std::string("An unnamed device") : signIn->deviceName;
  std::string body = "<h1>Sign in to Vantrel desktop?</h1>\n<div class=\"card\">\n";
  body += "<p><strong>" + Html::escape(deviceName) + "</strong> asks to sign in as <strong>" + Html::escape(userName) +
          "</strong> (" + Html::escape(textField(user, "email")) + ").</p>\n";
  body += "<p class=\"muted\">Check that the app shows this code:</p>\n<p class=\"code\" id=\"user-code\">" +
          Html::escape(signIn->userCode) + "</p>\n";
  body += "<form method=\"post\" action=\"/device\">\n<input type=\"hidden\" name=\"userCode\" value=\"" +
          Html::escape(signIn->userCode) + "\">\n<input type=\"hidden\" name=\"formToken\" value=\"" +
          Html::escape(*token) + "\">\n";
  body += "<button class=\"approve\" type=\"submit\" name=\"decision\" value=\"approve\">Approve</button>\n";
  body += "<button class=\"deny\" type=\"submit\" name=\"decision\" value=\"deny\">Deny</button>\n</form>\n</div>";
  Html::send(response, 200, Html::page("Approve sign-in", body));
}

void ApprovalPage::decide(const Router::Call& call, httplib::Response& response) {
  const auto fields = call.body.formFields();
  const auto field = [&](const char* name) {
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
  };
  const std::string userCode = field("userCode");
  const std::string decision = field("decision");
  if (decision != "approve" && decision != "deny") {
    return Html::send(response, 400, message("Not understood", "Choose Approve or Deny on the approval page."));
  }
  if (!m_signIns.redeemFormToken(userCode, field("formToken"))) {
    return Html::send(response, 403,
                      message("Form expired",
                              "This form was not issued by this page or was "
                              "already used. Open the link from the app again."));
  }
  const auto outcome = decision == "approve" ? m_signIns.approve(userCode) : m_signIns.deny(userCode);
  if (outcome != DeviceSignIns::Decision::Done) {
    return Html::send(response, 410, message("Request closed", "This sign-in request no longer waits for approval."));
  }
  if (decision == "approve") {
    return Html::send(response, 200,
                      message("Device approved",
                              "You can close this page and return to Vantrel "
                              "desktop."));
  }
  Html::send(response, 200, message("Sign-in denied", "The device was not signed in. You can close this page."));
}

}  // namespace vantrel::devservice
