// The game object's side of scripting: the per-object script class built
// from the "script" item, messages and events handed to its functions, and
// the script class "kGameObject" through which scripts see objects. Any
// member that class lacks becomes a message to the object: "_get" answers a
// closure bound to the member's name, so each fetched member sends its own
// message however many are fetched before one is called.
//
// A "kGameObject" value holds a handle to its object, not its address
// (kGameObjectSystem_GameObjectHandle.h): a script may keep the value after
// the object is deleted, and then it answers as a null value does (the
// members raise "Invalid Instance Type", a message or a native function gets
// no object).
#include <cstdint>

#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ScriptArguments.h"
#include "framework/ScriptSystem/kScriptSystem.h"
#include "framework/ScriptSystem/kScriptSystem_SqBind.h"

const char* const kGameObject::SCRIPT_TEXT =
    "class %s extends aGameObjectScript { \n\tfunction initialiseSelf(pSelf) { "
    "\n\t\tself = pSelf; \n\t\tsetSelf(pSelf); \n\t} \n\tself = null; \n\t";
const char* const kGameObject::SCRIPT_TEXT_END = " \n}";

namespace
{

const kScriptBindingRegistrar s_scriptBindingRegistrar(&kGameObject::staticScriptInitFunction);

constexpr const char* DEFAULT_SCRIPT_CLASS = "GameObjectScript";

// Pushes value as a script value; false (nothing pushed) for a vector when
// its script class cannot make one.
struct tScriptPusher
{
    HSQUIRRELVM vm;
    bool pushed = true;

    void acceptVariant(std::int32_t value) { sq_pushinteger(vm, value); }
    void acceptVariant(float value) { sq_pushfloat(vm, value); }
    void acceptVariant(bool value) { sq_pushbool(vm, value ? SQTrue : SQFalse); }
    void acceptVariant(const kToken& value) { sq_pushstring(vm, value.str(), -1); }
    void acceptVariant(const kVectorF3& value)
    {
        pushed = SqBind::pushCopy(vm, value) == 1;
        if (!pushed)
            sq_reseterror(vm);
    }
    void acceptVariant(kGameObject* value)
    {
        if (!value || !SqBind::CreateNativeClassInstance(vm, "kGameObject", value, nullptr))
            sq_pushnull(vm);
    }
};

// The script value at index as a message argument; values of no message
// type add nothing.
void addArgument(HSQUIRRELVM vm, SQInteger index, kMessageVariantArray& args)
{
    switch (sq_gettype(vm, index))
    {
    case OT_INTEGER:
    {
        SQInteger value = 0;
        sq_getinteger(vm, index, &value);
        args.add(static_cast<std::int32_t>(value));
        return;
    }
    case OT_FLOAT:
    {
        float value = 0.0f;
        sq_getfloat(vm, index, &value);
        args.add(value);
        return;
    }
    case OT_BOOL:
    {
        SQBool value = SQFalse;
        sq_getbool(vm, index, &value);
        args.add(value == 1);
        return;
    }
    case OT_STRING:
    {
        const char* text = "";
        sq_getstring(vm, index, &text);
        args.add(kToken(text));
        return;
    }
    case OT_INSTANCE:
        if (void* vector = SqBind::GetNativeObject(vm, index, SqBind::typeTag<kVectorF3>()))
            args.add(*static_cast<const kVectorF3*>(vector));
        else if (void* object = SqBind::GetNativeObject(vm, index, SqBind::typeTag<kGameObject>()))
            args.add(static_cast<kGameObject*>(object));
        return;
    default:
        return;
    }
}

// The handle's key stands in a script value's user pointer.
static_assert(sizeof(void*) >= sizeof(std::uint64_t), "a handle's key fits a user pointer");

void* objectToKey(void* object)
{
    return reinterpret_cast<void*>(
        static_cast<std::uintptr_t>(kGameObjectHandle(static_cast<kGameObject*>(object)).toKey()));
}

void* keyToObject(void* key)
{
    return kGameObjectHandle::fromKey(reinterpret_cast<std::uintptr_t>(key)).get();
}

kGameObject* scriptThis(HSQUIRRELVM vm)
{
    return static_cast<kGameObject*>(SqBind::GetNativeObject(vm, 1, SqBind::typeTag<kGameObject>()));
}

// The closure "_get" answers: the member's name is its free variable (last
// on the stack); the script's arguments become the message's.
SQInteger redispatch(HSQUIRRELVM vm)
{
    kGameObject* object = scriptThis(vm);
    if (!object)
        return sq_throwerror(vm, "Invalid Instance Type");
    const SQInteger nameIndex = sq_gettop(vm);
    const char* name = nullptr;
    if (SQ_FAILED(sq_getstring(vm, nameIndex, &name)))
        return sq_throwerror(vm, "Invalid Instance Type");
    const kToken message(name);
    kMessageVariantArray args;
    kScriptArguments::read(vm, 2, nameIndex - 1, args);
    object->processMessage(message, args);
    return 0;
}

SQInteger getMissingMember(HSQUIRRELVM vm)
{
    if (!scriptThis(vm))
        return sq_throwerror(vm, "Invalid Instance Type");
    if (sq_gettop(vm) < 2 || sq_gettype(vm, 2) != OT_STRING)
        return sq_throwerror(vm, "Incorrect function argument");
    sq_push(vm, 2);
    sq_newclosure(vm, &redispatch, 1);
    return 1;
}

SQInteger typeOf(HSQUIRRELVM vm)
{
    kGameObject* object = scriptThis(vm);
    if (!object)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_pushstring(vm, tessan_typename(object), -1);
    return 1;
}

} // namespace

void kScriptArguments::read(HSQUIRRELVM vm, SQInteger first, SQInteger last, kMessageVariantArray& args)
{
    for (SQInteger i = first; i <= last; ++i)
        addArgument(vm, i, args);
}

void kGameObject::staticScriptInitFunction()
{
    if (!SqBind::RegisterReferenceCodec(SqBind::typeTag<kGameObject>(), {&objectToKey, &keyToObject}))
        return;
    SquirrelObject cls = SqBind::RegisterClassType<kGameObject>(SquirrelVM::GetVMPtr(), "kGameObject");
    if (cls.IsNull())
        return;
    SqBind::RegisterMember<kGameObject>(cls, "getName", &kGameObject::getName);
    SqBind::RegisterMember<kGameObject>(cls, "setPosition", &kGameObject::setPosition);
    SqBind::RegisterMember<kGameObject>(cls, "getPosition", &kGameObject::getPosition);
    SquirrelVM::CreateFunction(cls, &typeOf, "_typeof", "*");
    SquirrelVM::CreateFunction(cls, &getMissingMember, "_get", "*");
}

void kGameObject::createScriptInstance(const kToken& scriptText)
{
    kScriptSystem* system = kScriptSystem::get();
    if (!system || !system->isStarted())
        return;
    const char* className = m_name.isEmpty() ? DEFAULT_SCRIPT_CLASS : m_name.str();
    kString text;
    text.printf(SCRIPT_TEXT, className);
    text += scriptText.str();
    text += SCRIPT_TEXT_END;
    for (std::int32_t i = 0; i < text.length(); ++i)
        if (text[i] == '\r')
            text[i] = '\n';

    kScript* script = system->loadScript(text, nullptr, kString(className));
    if (!script)
        return;
    m_scriptInstance = system->createScriptInstance(kToken(className), script);
    system->sendScriptToDebugger(kToken(className), text);
    if (m_scriptInstance)
    {
        kMessageVariantArray args;
        if (args.add(this))
            callScript(kToken("initialiseSelf"), args);
    }
    system->unloadScript(*script);
}

bool kGameObject::callScript(const kToken& name, const kMessageVariantArray& args)
{
    HSQUIRRELVM vm = m_scriptInstance->getVM();
    if (vm != SquirrelVM::GetVMPtr())
        return false;
    const SQInteger wanted =
        kScriptInstance::pushFunction(vm, m_scriptInstance->getHandle(), name.str(), args.getCount());
    if (wanted < 0)
        return false;
    tScriptPusher pusher{vm};
    SQInteger pushed = 0;
    for (SQInteger i = 0; i < wanted; ++i)
    {
        pusher.pushed = true;
        args[i].applyVisitor(pusher);
        if (pusher.pushed)
            ++pushed;
    }
    kScriptInstance::doCall(vm, pushed);
    return true;
}
