#pragma once

// The IDispatch-like interface through which scripts in either language reach
// objects: automation components, VBScript class instances, dictionaries.
// Members are resolved to an id once (getIdOfName) and invoked by id after that.
// Reference counting is intrusive and deterministic: the last release destroys
// the object at once, so a terminate handler runs exactly when the script drops
// its last reference.

#include "script/core/AutomationErrors.h"
#include "script/core/ScriptError.h"
#include "script/core/Variant.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace cronsage {

using DispId = int32_t;
inline constexpr DispId kDispIdValue = 0;    // the default member
inline constexpr DispId kDispIdUnknown = -1; // no such member (error 438)
inline constexpr DispId kDispIdNewEnum = -4; // For Each

enum class InvokeKind : uint8_t {
    Method = 1,
    PropertyGet = 2,
    PropertyPut = 4,
    PropertyPutRef = 8,
};

// Walks a collection for For Each; next() returns false at the end.
class Enumerator {
public:
    virtual ~Enumerator() = default;
    virtual bool next(Variant& item) = 0;
};

class Dispatch {
public:
    Dispatch() = default;
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    void addRef() noexcept { ++refs_; }
    void release() noexcept {
        if (--refs_ == 0) {
            finalRelease();
            delete this;
        }
    }
    int refCount() const noexcept { return refs_; }

    // Member name (case-insensitive) to id; kDispIdUnknown when there is none.
    virtual DispId getIdOfName(std::u16string_view name) = 0;

    // Calls a member. `args` are in source order; the callee may write to them
    // (ByRef); for PropertyPut/PropertyPutRef the last argument is the value.
    virtual ScriptError invoke(DispId id, InvokeKind kind, std::span<Variant> args,
                               Variant& result) = 0;

    // What TypeName reports for the object.
    virtual std::u16string typeName() const = 0;

    // Whether a member is called (a method) or read (a property), for callers
    // that must know before the call, as JScript does for `obj.Name`; Unknown
    // leaves them to guess.
    enum class MemberKind : uint8_t { Unknown, Property, Method };
    virtual MemberKind memberKind(DispId) const { return MemberKind::Unknown; }

    // For Each; the default says the object is not a collection (error 451).
    virtual ScriptError newEnum(std::unique_ptr<Enumerator>& out) {
        out.reset();
        return ScriptError(autoErr::kNotCollection);
    }

protected:
    virtual ~Dispatch() = default;
    // Runs before destruction when the last reference goes (Class_Terminate).
    // Must not throw.
    virtual void finalRelease() noexcept {}

private:
    int refs_ = 0;
};

// Owning intrusive pointer to a Dispatch (or a derived class).
template <class T> class Ref {
public:
    Ref() noexcept = default;
    Ref(T* p) noexcept : p_(p) {
        if (p_) p_->addRef();
    }
    Ref(const Ref& o) noexcept : p_(o.p_) {
        if (p_) p_->addRef();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> Ref(const Ref<U>& o) noexcept : p_(o.get()) {
        if (p_) p_->addRef();
    }
    ~Ref() {
        if (p_) p_->release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void reset() noexcept { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

template <class T, class... A> Ref<T> makeRef(A&&... a) {
    return Ref<T>(new T(std::forward<A>(a)...));
}

} // namespace cronsage
