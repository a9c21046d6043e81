/*
 * Makes the real accessibility calls behind the speaker and names controls for screen readers. The
 * UI Automation, string and COM creation functions are looked up at run time, so a system lacking
 * one of them loses that call and the rest goes on. SystemCalls does each lookup once, on first
 * use, and remembers a failure as a null pointer. describeControl works without a SystemCalls
 * object and keeps its own annotation service. In both, an annotation is stored first and the
 * event that makes a reader look at it is raised afterwards.
 */
#include "win32/libraries.h"
#include "win32/speaker.h"

#include <windows.h>
// COM and MSAA's declarations need those of windows.h first.
#include <initguid.h>
#include <ole2.h>
#include <oleacc.h>

namespace movrelta::win32 {

namespace {

// UI Automation's NotificationKind_ActionCompleted and
// NotificationProcessing_MostRecent (declared only by newer SDKs).
constexpr int actionCompleted = 2;
constexpr int mostRecent = 3;

using ClientsAreListening = BOOL WINAPI();
using HostProviderFromHwnd = HRESULT WINAPI(HWND, IUnknown**);
using RaiseNotificationEvent = HRESULT WINAPI(IUnknown*, int, int, BSTR, BSTR);
using AllocString = BSTR WINAPI(const OLECHAR*);
using FreeString = void WINAPI(BSTR);
using InitializeEx = HRESULT WINAPI(LPVOID, DWORD);
using CreateInstance = HRESULT WINAPI(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

HWND hwnd(AccessibilityCalls::Window window) {
    return reinterpret_cast<HWND>(window);
}

// Works without a copy because wchar_t on Windows is a 16-bit UTF-16 unit, like char16_t. The
// pointer is valid only while the string lives unchanged.
const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Holds the function pointers found so far and one COM reference. Constructing it loads nothing;
// the getters below do so when they are first needed.
class SystemCalls final : public AccessibilityCalls {
public:
    SystemCalls() = default;
    // A copy would release the same COM reference a second time in its destructor.
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;

    ~SystemCalls() override {
        if (services_ != nullptr) {
            services_->Release();
        }
    }

    // GetFocus sees the calling thread's windows alone and gives null when the focus is elsewhere.
    // The null becomes 0, for which the speaker puts in the main window.
    Window focusedControl() override { return reinterpret_cast<Window>(GetFocus()); }

    bool uiaClientsListening() override {
        loadAutomation();
        return clientsAreListening_ != nullptr && clientsAreListening_() != FALSE;
    }

    bool screenReaderRunning() override {
        BOOL running = FALSE;
        // A failed query counts as no reader running.
        return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &running, 0) != FALSE &&
               running != FALSE;
    }

    void raiseUiaNotification(Window window, const std::u16string& sentence) override {
        loadAutomation();
        // All four functions are needed: one to get a provider, one to raise the event and two for
        // the strings. If any is missing, the sentence is dropped before something is allocated.
        if (hostProvider_ == nullptr || raiseNotification_ == nullptr || allocString_ == nullptr ||
            freeString_ == nullptr) {
            return;
        }
        IUnknown* provider = nullptr;
        if (FAILED(hostProvider_(hwnd(window), &provider)) || provider == nullptr) {
            return;
        }
        // The event takes BSTRs, which carry their length in front of the text and must come from
        // SysAllocString; a plain wide string would not do.
        BSTR text = allocString_(wide(sentence));
        // The same activity name goes with each sentence, so a client can tell that they belong to
        // one series.
        BSTR activity = allocString_(L"Movrelta.Result");
        if (text != nullptr && activity != nullptr) {
            raiseNotification_(provider, actionCompleted, mostRecent, text, activity);
        }
        // Both strings are freed whether or not the event was raised. If one allocation failed,
        // its null is accepted by SysFreeString.
        freeString_(text);
        freeString_(activity);
        // UiaHostProviderFromHwnd hands over a reference, which ends here.
        provider->Release();
    }

    void annotateDescription(Window window, const std::u16string& sentence) override {
        if (IAccPropServices* services = propertyServices()) {
            // OBJID_CLIENT is a negative LONG, while this parameter is a DWORD, hence the cast;
            // NotifyWinEvent below takes it as it is. CHILDID_SELF means the control itself, not
            // an element inside it.
            services->SetHwndPropStr(hwnd(window), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     PROPID_ACC_DESCRIPTION, wide(sentence));
        }
    }

    void clearAnnotation(Window window) override {
        if (IAccPropServices* services = propertyServices()) {
            // The service takes an array of properties with its length, here an array of one.
            // Naming the description alone leaves a name set by describeControl in place.
            MSAAPROPID property = PROPID_ACC_DESCRIPTION;
            services->ClearHwndProps(hwnd(window), static_cast<DWORD>(OBJID_CLIENT),
                                     CHILDID_SELF, &property, 1);
        }
    }

    void raiseDescriptionChange(Window window) override {
        // A reader answers this event by asking for the description, so the annotation must
        // already be stored when it is raised.
        NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd(window), OBJID_CLIENT, CHILDID_SELF);
    }

private:
    void loadAutomation() {
        if (automationLoaded_) {
            return;
        }
        // Set before the lookups, so that a missing function is not searched for again with each
        // sentence; its pointer simply stays null.
        automationLoaded_ = true;
        clientsAreListening_ =
            systemFunction<ClientsAreListening>(L"uiautomationcore.dll", "UiaClientsAreListening");
        hostProvider_ = systemFunction<HostProviderFromHwnd>(L"uiautomationcore.dll",
                                                             "UiaHostProviderFromHwnd");
        raiseNotification_ = systemFunction<RaiseNotificationEvent>(L"uiautomationcore.dll",
                                                                    "UiaRaiseNotificationEvent");
        allocString_ = systemFunction<AllocString>(L"oleaut32.dll", "SysAllocString");
        freeString_ = systemFunction<FreeString>(L"oleaut32.dll", "SysFreeString");
    }

    // Returns null when the service could not be made, and callers then skip their work. The first
    // outcome is final: on a thread already set up as multithreaded, for example, CoInitializeEx
    // fails and the service stays null for this object's life.
    IAccPropServices* propertyServices() {
        if (!servicesTried_) {
            servicesTried_ = true;
            auto* initialize = systemFunction<InitializeEx>(L"ole32.dll", "CoInitializeEx");
            auto* create = systemFunction<CreateInstance>(L"ole32.dll", "CoCreateInstance");
            // The window's thread is a single-threaded apartment; S_FALSE
            // when something made it one already.
            if (initialize != nullptr && create != nullptr &&
                SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED))) {
                void* services = nullptr;
                if (SUCCEEDED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAccPropServices, &services))) {
                    services_ = static_cast<IAccPropServices*>(services);
                }
            }
        }
        return services_;
    }

    bool automationLoaded_ = false;
    ClientsAreListening* clientsAreListening_ = nullptr;
    HostProviderFromHwnd* hostProvider_ = nullptr;
    RaiseNotificationEvent* raiseNotification_ = nullptr;
    AllocString* allocString_ = nullptr;
    FreeString* freeString_ = nullptr;
    bool servicesTried_ = false;
    // A reference owned by this object and released in its destructor; propertyServices lends it
    // out without adding another.
    IAccPropServices* services_ = nullptr;
};

} // namespace

// Each call gives a separate object with its own lookups and its own service.
std::unique_ptr<AccessibilityCalls> systemAccessibilityCalls() {
    return std::make_unique<SystemCalls>();
}

void describeControl(AccessibilityCalls::Window window, const std::u16string& name,
                     const std::u16string& description, bool nameChanged) {
    // One service for the thread's windows, made on the first call and
    // kept for the program's life (Windows frees it with the process).
    static IAccPropServices* services = [] {
        // Stays null if a function is missing or COM refuses. As the static is set once, that null
        // is also kept, and later calls set no texts.
        IAccPropServices* made = nullptr;
        auto* initialize = systemFunction<InitializeEx>(L"ole32.dll", "CoInitializeEx");
        auto* create = systemFunction<CreateInstance>(L"ole32.dll", "CoCreateInstance");
        void* found = nullptr;
        if (initialize != nullptr && create != nullptr &&
            SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED)) &&
            SUCCEEDED(create(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IAccPropServices, &found))) {
            made = static_cast<IAccPropServices*>(found);
        }
        return made;
    }();
    if (services != nullptr) {
        // Setting an empty text would replace the control's own name with nothing, so an empty
        // argument means no change here and below.
        if (!name.empty()) {
            services->SetHwndPropStr(hwnd(window), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     PROPID_ACC_NAME, wide(name));
        }
        if (!description.empty()) {
            services->SetHwndPropStr(hwnd(window), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     PROPID_ACC_DESCRIPTION, wide(description));
        }
    }
    // Comes after the new name is stored, because a reader asks for the name as soon as it hears
    // the event.
    if (nameChanged) {
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd(window), OBJID_CLIENT, CHILDID_SELF);
    }
}

} // namespace movrelta::win32
