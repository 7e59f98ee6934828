// The public C API.
#include <cstdarg>
#include <cstdio>

#include "squirrel/src/sqvm.h"

#define API_TRY try {
#define API_CATCH(v)                  \
  }                                   \
  catch (SQOutOfMemory&) {            \
    (v)->Raise_OutOfMemory(); \
    return SQ_ERROR;                  \
  }
#define API_CATCH_VOID(v)             \
  }                                   \
  catch (SQOutOfMemory&) {            \
    (v)->Raise_OutOfMemory(); \
  }

namespace {

SQRESULT sq_aux_invalidtype(HSQUIRRELVM v, SQObjectType type) {
  v->Raise_Error("unexpected type %s", IdType2Name(type));
  return SQ_ERROR;
}

#define sq_aux_paramscheck(v, count)                    \
  {                                                     \
    if (sq_gettop(v) < count) {                         \
      v->Raise_Error("not enough params in the stack"); \
      return SQ_ERROR;                                  \
    }                                                   \
  }

#define _GETSAFE_OBJ(v, idx, type, o)                                         \
  {                                                                           \
    if (!sq_aux_gettypedarg(v, idx, type, &o)) return sq_aux_invalidtype(v, type); \
  }

bool sq_aux_gettypedarg(HSQUIRRELVM v, SQInteger idx, SQObjectType type, SQObjectPtr** o) {
  *o = &stack_get(v, idx);
  return _type(**o) == type;
}

struct BufState {
  const SQChar* buf;
  SQInteger ptr;
  SQInteger size;
};

SQInteger buf_lexfeed(SQUserPointer file) {
  BufState* b = static_cast<BufState*>(file);
  if (b->size != b->ptr) return static_cast<unsigned char>(b->buf[b->ptr++]);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
extern "C" {

HSQUIRRELVM sq_open(SQInteger initialstacksize) {
  SQSharedState* ss = nullptr;
  SQVM* v = nullptr;
  try {
    ss = sq_new<SQSharedState>();
    ss->Init();
    v = sq_new<SQVM>(ss);
    v->_uiRef = 1;
    v->AddToChain(ss);
    ss->_rootvm = v;
    v->Init(nullptr, initialstacksize);
    sq_init_default_delegates(ss, v);
    sq_base_register(v);
    return v;
  } catch (SQOutOfMemory&) {
    if (v) sq_close(v);
    else if (ss) {
      ss->Destroy();
      sq_delete(ss);
    }
    return nullptr;
  }
}

HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
  API_TRY
  SQSharedState* ss = friendvm->_ss;
  SQVM* v = sq_new<SQVM>(ss);
  SQObjectPtr hold(v);
  v->AddToChain(ss);
  v->Init(friendvm, initialstacksize);
  friendvm->Push(hold);
  return v;
  }
  catch (SQOutOfMemory&) {
    friendvm->Raise_OutOfMemory();
    return nullptr;
  }
}

SQInteger sq_getvmstate(HSQUIRRELVM v) {
  if (v->_suspended) return SQ_VMSTATE_SUSPENDED;
  if (v->_callsstack.size() != 0) return SQ_VMSTATE_RUNNING;
  return SQ_VMSTATE_IDLE;
}

void sq_seterrorhandler(HSQUIRRELVM v) {
  if (sq_gettop(v) < 1) return;
  SQObjectPtr& o = stack_get(v, -1);
  if (_type(o) == OT_CLOSURE || _type(o) == OT_NATIVECLOSURE || _type(o) == OT_NULL) {
    v->_errorhandler = o;
    v->Pop();
  }
}

void sq_close(HSQUIRRELVM v) {
  SQSharedState* ss = v->_ss;
  SQVM* root = ss->_rootvm;
  root->RemoveFromChain();
  root->Finalize();
  ss->Destroy();
  root->_uiRef = 0;
  sq_delete(root);
  sq_delete(ss);
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->_foreignptr = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->_foreignptr; }
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc) { v->_ss->_printfunc = printfunc; }
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->_ss->_printfunc; }

SQRESULT sq_suspendvm(HSQUIRRELVM v) {
  (void)v;
  return SQ_SUSPEND_FLAG;
}

SQRESULT sq_suspendvmthrunative(HSQUIRRELVM v) {
  v->_suspendrequest = true;
  return SQ_OK;
}

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror) {
  API_TRY
  SQObjectPtr ret;
  if (!v->_suspended) {
    v->Raise_Error("cannot resume a vm that is not running any code");
    return SQ_ERROR;
  }
  if (wakeupret) {
    SQObjectPtr val = v->Top();
    v->Pop();
    if (v->_suspended_target != -1) v->GetAt(v->_stackbase + v->_suspended_target) = val;
  }
  SQObjectPtr dummy;
  if (!v->Execute(dummy, 0, v->_top, ret, raiseerror != 0, SQVM::ET_RESUME_VM)) return SQ_ERROR;
  if (retval) v->Push(ret);
  return SQ_OK;
  API_CATCH(v)
}

// --- compiler ----------------------------------------------------------------
SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                    SQBool raiseerror) {
  API_TRY
  SQObjectPtr o;
  if (sq_compile(v, read, p, sourcename, o, raiseerror != 0, v->_ss->_debuginfo)) {
    v->Push(SQObjectPtr(SQClosure::Create(v->_ss, _funcproto(o))));
    return SQ_OK;
  }
  return SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size,
                          const SQChar* sourcename, SQBool raiseerror) {
  BufState buf;
  buf.buf = s;
  buf.size = size;
  buf.ptr = 0;
  return sq_compile(v, buf_lexfeed, &buf, sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->_ss->_debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) {
  v->_ss->_notifyallexceptions = enable != 0;
}
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) {
  v->_ss->_compilererrorhandler = f;
}

// --- stack -------------------------------------------------------------------
void sq_push(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  v->Push(o);
  API_CATCH_VOID(v)
}
void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop) { v->Pop(nelemstopop); }
void sq_poptop(HSQUIRRELVM v) { v->Pop(); }
void sq_remove(HSQUIRRELVM v, SQInteger idx) { v->Remove(idx); }
SQInteger sq_gettop(HSQUIRRELVM v) { return v->_top - v->_stackbase; }
void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
  SQInteger top = sq_gettop(v);
  if (top > newtop)
    sq_pop(v, top - newtop);
  else
    while (top++ < newtop) sq_pushnull(v);
}
SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {
  API_TRY
  if (!v->EnsureStack(v->_top + nsize)) return SQ_ERROR;
  return SQ_OK;
  API_CATCH(v)
}
SQInteger sq_cmp(HSQUIRRELVM v) {
  SQInteger res = 0;
  SQObjectPtr a = stack_get(v, -2), b = stack_get(v, -1);
  try {
    v->ObjCmp(a, b, res);
  } catch (SQOutOfMemory&) {
    v->Raise_OutOfMemory();
  }
  return res;
}
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) {
  API_TRY
  dest->Push(stack_get(src, idx));
  API_CATCH_VOID(dest)
}

// --- object creation ------------------------------------------------------------
SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
  API_TRY
  if (size > (1u << 28)) throw SQOutOfMemory();
  SQUserData* ud = SQUserData::Create(v->_ss, SQInteger(size));
  v->Push(SQObjectPtr(ud));
  return ud->Data();
  }
  catch (SQOutOfMemory&) {
    v->Raise_OutOfMemory();
    return nullptr;
  }
}
void sq_newtable(HSQUIRRELVM v) {
  API_TRY
  v->Push(SQObjectPtr(SQTable::Create(v->_ss, 0)));
  API_CATCH_VOID(v)
}
void sq_newarray(HSQUIRRELVM v, SQInteger size) {
  API_TRY
  if (size < 0) size = 0;
  v->Push(SQObjectPtr(SQArray::Create(v->_ss, size)));
  API_CATCH_VOID(v)
}
void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
  API_TRY
  SQNativeClosure* nc = SQNativeClosure::Create(v->_ss, func, SQInteger(nfreevars));
  SQObjectPtr hold(nc);
  for (SQUnsignedInteger i = 0; i < nfreevars; i++)
    nc->_outervalues[i] = v->Top(), v->Pop();
  v->Push(hold);
  API_CATCH_VOID(v)
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask) {
  SQObjectPtr o = stack_get(v, -1);
  if (_type(o) != OT_NATIVECLOSURE) {
    v->Raise_Error("native closure expected");
    return SQ_ERROR;
  }
  API_TRY
  SQNativeClosure* nc = _nativeclosure(o);
  nc->_nparamscheck = nparamscheck;
  nc->_typecheck.resize(0);
  if (typemask && typemask[0] == '*') {
    // "*": no checks at all, neither of types nor of the count they imply
    if (nparamscheck == SQ_MATCHTYPEMASKSTRING) nc->_nparamscheck = 0;
    return SQ_OK;
  }
  if (typemask) {
    SQInteger mask = 0;
    for (const SQChar* p = typemask;; p++) {
      SQChar c = *p;
      switch (c) {
        case 'o': mask |= _RT_NULL; break;
        case 'i': mask |= _RT_INTEGER; break;
        case 'f': mask |= _RT_FLOAT; break;
        case 'n': mask |= _RT_FLOAT | _RT_INTEGER; break;
        case 's': mask |= _RT_STRING; break;
        case 't': mask |= _RT_TABLE; break;
        case 'a': mask |= _RT_ARRAY; break;
        case 'u': mask |= _RT_USERDATA; break;
        case 'c': mask |= _RT_CLOSURE | _RT_NATIVECLOSURE; break;
        case 'b': mask |= _RT_BOOL; break;
        case 'g': mask |= _RT_GENERATOR; break;
        case 'p': mask |= _RT_USERPOINTER; break;
        case 'v': mask |= _RT_THREAD; break;
        case 'x': mask |= _RT_INSTANCE; break;
        case 'y': mask |= _RT_CLASS; break;
        case 'r': mask |= _RT_WEAKREF; break;
        case '.': mask = -1; break;
        case ' ': continue;
        case '|': continue;
        case '\0': break;
        default:
          nc->_typecheck.resize(0);
          v->Raise_Error("invalid typemask");
          return SQ_ERROR;
      }
      if (c == '\0') break;
      if (p[1] != '|') {
        nc->_typecheck.push_back(mask);
        mask = 0;
      }
    }
    if (nparamscheck == SQ_MATCHTYPEMASKSTRING)
      nc->_nparamscheck = SQInteger(nc->_typecheck.size());
  }
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  SQObjectPtr env = stack_get(v, -1);
  if (_type(o) != OT_CLOSURE && _type(o) != OT_NATIVECLOSURE) {
    v->Raise_Error("the target is not a closure");
    return SQ_ERROR;
  }
  if (_type(env) != OT_TABLE && _type(env) != OT_CLASS && _type(env) != OT_INSTANCE) {
    v->Raise_Error("invalid environment");
    return SQ_ERROR;
  }
  SQObjectPtr w(_refcounted(env)->GetWeakRef(_type(env)));
  SQObjectPtr ret;
  if (_type(o) == OT_CLOSURE) {
    SQClosure* c = _closure(o)->Clone();
    ret = SQObjectPtr(c);
    c->_env = w;
  } else {
    SQNativeClosure* c = _nativeclosure(o)->Clone();
    ret = SQObjectPtr(c);
    c->_env = w;
  }
  v->Pop();
  v->Push(ret);
  return SQ_OK;
  API_CATCH(v)
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len) {
  API_TRY
  if (s)
    v->Push(SQObjectPtr(SQString::Create(v->_ss, s, len)));
  else
    v->Push(SQObjectPtr());
  API_CATCH_VOID(v)
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) {
  API_TRY
  v->Push(SQObjectPtr(f));
  API_CATCH_VOID(v)
}
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) {
  API_TRY
  v->Push(SQObjectPtr(n));
  API_CATCH_VOID(v)
}
void sq_pushbool(HSQUIRRELVM v, SQBool b) {
  API_TRY
  v->Push(SQObjectPtr::Bool(b != 0));
  API_CATCH_VOID(v)
}
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) {
  API_TRY
  v->Push(SQObjectPtr::UserPointer(p));
  API_CATCH_VOID(v)
}
void sq_pushnull(HSQUIRRELVM v) {
  API_TRY
  v->Push(SQObjectPtr());
  API_CATCH_VOID(v)
}

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) { return _type(stack_get(v, idx)); }

SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = stack_get(v, idx);
  switch (_type(o)) {
    case OT_STRING: return _string(o)->_len;
    case OT_TABLE: return _table(o)->CountUsed();
    case OT_ARRAY: return _array(o)->Size();
    case OT_USERDATA: return _userdata(o)->_size;
    case OT_INSTANCE: return _instance(o)->_class->_udsize;
    case OT_CLASS: return _class(o)->_udsize;
    default:
      return sq_aux_invalidtype(v, _type(o));
  }
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) != OT_CLASS) return sq_aux_invalidtype(v, _type(o));
  if (_class(o)->_base)
    v->Push(SQObjectPtr(_class(o)->_base));
  else
    v->Push(SQObjectPtr());
  return SQ_OK;
  API_CATCH(v)
}

SQBool sq_instanceof(HSQUIRRELVM v) {
  SQObjectPtr& inst = stack_get(v, -1);
  SQObjectPtr& cl = stack_get(v, -2);
  if (_type(inst) != OT_INSTANCE || _type(cl) != OT_CLASS) {
    v->Raise_Error("invalid param type");
    return SQFalse;
  }
  return _instance(inst)->InstanceOf(_class(cl)) ? SQTrue : SQFalse;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  SQObjectPtr res;
  if (!v->ToString(o, res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
  API_CATCH(v)
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  *b = sq_isfalse(stack_get(v, idx)) ? SQFalse : SQTrue;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i) {
  SQObjectPtr& o = stack_get(v, idx);
  if (sq_isnumber(o)) {
    *i = tointeger(o);
    return SQ_OK;
  }
  return SQ_ERROR;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f) {
  SQObjectPtr& o = stack_get(v, idx);
  if (sq_isnumber(o)) {
    *f = tofloat(o);
    return SQ_OK;
  }
  return SQ_ERROR;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b) {
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) == OT_BOOL) {
    *b = _integer(o) ? SQTrue : SQFalse;
    return SQ_OK;
  }
  return SQ_ERROR;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c) {
  SQObjectPtr* o = nullptr;
  _GETSAFE_OBJ(v, idx, OT_STRING, o);
  *c = _string(*o)->_val;
  return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread) {
  SQObjectPtr* o = nullptr;
  _GETSAFE_OBJ(v, idx, OT_THREAD, o);
  *thread = _thread(*o);
  return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  SQObjectPtr res;
  if (!v->Clone(o, res)) return SQ_ERROR;
  v->Push(res);
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p) {
  SQObjectPtr* o = nullptr;
  _GETSAFE_OBJ(v, idx, OT_USERPOINTER, o);
  *p = _userpointer(*o);
  return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag) {
  SQObjectPtr* o = nullptr;
  _GETSAFE_OBJ(v, idx, OT_USERDATA, o);
  *p = _userdata(*o)->Data();
  if (typetag) *typetag = _userdata(*o)->_typetag;
  return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
  SQObjectPtr& o = stack_get(v, idx);
  switch (_type(o)) {
    case OT_USERDATA: _userdata(o)->_typetag = typetag; break;
    case OT_CLASS: _class(o)->_typetag = typetag; break;
    default:
      v->Raise_Error("invalid object type");
      return SQ_ERROR;
  }
  return SQ_OK;
}

SQRESULT sq_getobjtypetag(HSQOBJECT* o, SQUserPointer* typetag) {
  switch (_type(*o)) {
    case OT_INSTANCE: *typetag = _instance(*o)->_class->_typetag; break;
    case OT_USERDATA: *typetag = _userdata(*o)->_typetag; break;
    case OT_CLASS: *typetag = _class(*o)->_typetag; break;
    default: return SQ_ERROR;
  }
  return SQ_OK;
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag) {
  SQObjectPtr& o = stack_get(v, idx);
  if (SQ_FAILED(sq_getobjtypetag(&o, typetag))) {
    v->Raise_Error("invalid object type");
    return SQ_ERROR;
  }
  return SQ_OK;
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
  if (sq_gettop(v) >= 1) {
    SQObjectPtr& ud = stack_get(v, idx);
    switch (_type(ud)) {
      case OT_USERDATA: _userdata(ud)->_hook = hook; break;
      case OT_INSTANCE: _instance(ud)->_hook = hook; break;
      case OT_CLASS: _class(ud)->_hook = hook; break;
      default: break;
    }
  }
}

SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) {
  try {
    return v->_ss->GetScratchPad(minsize);
  } catch (SQOutOfMemory&) {
    v->Raise_OutOfMemory();
    return nullptr;
  }
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams,
                           SQUnsignedInteger* nfreevars) {
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) == OT_CLOSURE) {
    SQFunctionProto* f = _closure(o)->Proto();
    *nparams = SQUnsignedInteger(f->_parameters.size() + 1);
    *nfreevars = SQUnsignedInteger(_closure(o)->_noutervalues);
    return SQ_OK;
  }
  if (_type(o) == OT_NATIVECLOSURE) {
    // natives declare no parameter list: callers take 0 as "any count"
    *nparams = 0;
    *nfreevars = SQUnsignedInteger(_nativeclosure(o)->_noutervalues);
    return SQ_OK;
  }
  v->Raise_Error("the object is not a closure");
  return SQ_ERROR;
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name) {
  API_TRY
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) == OT_NATIVECLOSURE) {
    _nativeclosure(o)->_name = SQObjectPtr(SQString::Create(v->_ss, name));
    return SQ_OK;
  }
  v->Raise_Error("the object is not a nativeclosure");
  return SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) != OT_INSTANCE) {
    v->Raise_Error("the object is not a class instance");
    return SQ_ERROR;
  }
  _instance(o)->_userpointer = p;
  return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) != OT_CLASS) {
    v->Raise_Error("the object is not a class");
    return SQ_ERROR;
  }
  if (_class(o)->_locked) {
    v->Raise_Error("the class is locked");
    return SQ_ERROR;
  }
  if (udsize < 0 || udsize > (1 << 24)) {
    v->Raise_Error("invalid user data size");
    return SQ_ERROR;
  }
  _class(o)->_udsize = udsize;
  return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag) {
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) != OT_INSTANCE) {
    v->Raise_Error("the object is not a class instance");
    return SQ_ERROR;
  }
  *p = _instance(o)->_userpointer;
  if (typetag != nullptr) {
    for (SQClass* cl = _instance(o)->_class; cl; cl = cl->_base)
      if (cl->_typetag == typetag) return SQ_OK;
    *p = nullptr;
    v->Raise_Error("invalid type tag");
    return SQ_ERROR;
  }
  return SQ_OK;
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
  API_TRY
  SQClass* baseclass = nullptr;
  if (hasbase) {
    SQObjectPtr& base = stack_get(v, -1);
    if (_type(base) != OT_CLASS) {
      v->Raise_Error("invalid base type");
      return SQ_ERROR;
    }
    baseclass = _class(base);
  }
  SQObjectPtr hold(baseclass);
  SQObjectPtr cls(SQClass::Create(v->_ss, baseclass));
  if (baseclass) v->Pop();
  v->Push(cls);
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) != OT_CLASS) return sq_aux_invalidtype(v, _type(o));
  v->Push(SQObjectPtr(_class(o)->CreateInstance()));
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  if (_type(o) != OT_CLASS) return sq_aux_invalidtype(v, _type(o));
  SQObjectPtr key = stack_get(v, -2);
  SQObjectPtr val = stack_get(v, -1);
  SQObjectPtr attrs;
  if (_type(key) == OT_NULL) {
    attrs = _class(o)->_attributes;
    _class(o)->_attributes = val;
    v->Pop(2);
    v->Push(attrs);
    return SQ_OK;
  }
  if (_class(o)->GetAttributes(key, attrs)) {
    _class(o)->SetAttributes(key, val);
    v->Pop(2);
    v->Push(attrs);
    return SQ_OK;
  }
  v->Raise_Error("wrong index");
  return SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  if (_type(o) != OT_CLASS) return sq_aux_invalidtype(v, _type(o));
  SQObjectPtr key = stack_get(v, -1);
  SQObjectPtr attrs;
  if (_type(key) == OT_NULL) {
    attrs = _class(o)->_attributes;
    v->Pop();
    v->Push(attrs);
    return SQ_OK;
  }
  if (_class(o)->GetAttributes(key, attrs)) {
    v->Pop();
    v->Push(attrs);
    return SQ_OK;
  }
  v->Raise_Error("wrong index");
  return SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) != OT_INSTANCE) return sq_aux_invalidtype(v, _type(o));
  v->Push(SQObjectPtr(_instance(o)->_class));
  return SQ_OK;
  API_CATCH(v)
}

void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  if (ISREFCOUNTED(_type(o)))
    v->Push(SQObjectPtr(_refcounted(o)->GetWeakRef(_type(o))));
  else
    v->Push(o);
  API_CATCH_VOID(v)
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr& o = stack_get(v, idx);
  if (_type(o) != OT_WEAKREF) {
    v->Raise_Error("the object must be a weakref");
    return SQ_ERROR;
  }
  v->Push(SQObjectPtr(_weakref(o)->_obj));
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
  API_TRY
  SQSharedState* ss = v->_ss;
  switch (t) {
    case OT_TABLE: v->Push(ss->_table_default_delegate); break;
    case OT_ARRAY: v->Push(ss->_array_default_delegate); break;
    case OT_STRING: v->Push(ss->_string_default_delegate); break;
    case OT_INTEGER:
    case OT_FLOAT: v->Push(ss->_number_default_delegate); break;
    case OT_GENERATOR: v->Push(ss->_generator_default_delegate); break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: v->Push(ss->_closure_default_delegate); break;
    case OT_THREAD: v->Push(ss->_thread_default_delegate); break;
    case OT_CLASS: v->Push(ss->_class_default_delegate); break;
    case OT_INSTANCE: v->Push(ss->_instance_default_delegate); break;
    case OT_WEAKREF: v->Push(ss->_weakref_default_delegate); break;
    default:
      v->Raise_Error("the type doesn't have a default delegate");
      return SQ_ERROR;
  }
  return SQ_OK;
  API_CATCH(v)
}

// --- object manipulation -----------------------------------------------------
void sq_pushroottable(HSQUIRRELVM v) {
  API_TRY
  v->Push(v->_roottable);
  API_CATCH_VOID(v)
}
void sq_pushregistrytable(HSQUIRRELVM v) {
  API_TRY
  v->Push(v->_ss->_registry);
  API_CATCH_VOID(v)
}
void sq_pushconsttable(HSQUIRRELVM v) {
  API_TRY
  v->Push(v->_ss->_consts);
  API_CATCH_VOID(v)
}

SQRESULT sq_setroottable(HSQUIRRELVM v) {
  SQObjectPtr o = stack_get(v, -1);
  if (_type(o) == OT_TABLE || _type(o) == OT_NULL) {
    v->_roottable = o;
    v->Pop();
    return SQ_OK;
  }
  v->Raise_Error("ivalid type");
  return SQ_ERROR;
}

SQRESULT sq_setconsttable(HSQUIRRELVM v) {
  SQObjectPtr o = stack_get(v, -1);
  if (_type(o) == OT_TABLE) {
    v->_ss->_consts = o;
    v->Pop();
    return SQ_OK;
  }
  v->Raise_Error("ivalid type, expected table");
  return SQ_ERROR;
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
  sq_aux_paramscheck(v, 3);
  API_TRY
  SQObjectPtr self = stack_get(v, idx);
  if (_type(self) == OT_TABLE || _type(self) == OT_CLASS) {
    SQObjectPtr key = v->GetUp(-2);
    SQObjectPtr val = v->GetUp(-1);
    if (_type(key) == OT_NULL) {
      v->Raise_Error("null is not a valid key");
      return SQ_ERROR;
    }
    if (!v->NewSlot(self, key, val, bstatic != 0)) {
      v->Pop(2);
      return SQ_ERROR;
    }
    v->Pop(2);
    return SQ_OK;
  }
  v->Pop(2);
  return sq_aux_invalidtype(v, _type(self));
  API_CATCH(v)
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  sq_aux_paramscheck(v, 2);
  API_TRY
  SQObjectPtr self = stack_get(v, idx);
  SQObjectPtr key = v->GetUp(-1);
  SQObjectPtr res;
  if (!v->DeleteSlot(self, key, res)) {
    v->Pop();
    return SQ_ERROR;
  }
  v->Pop();
  if (pushval) v->Push(res);
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr self = stack_get(v, idx);
  SQObjectPtr key = v->GetUp(-2), val = v->GetUp(-1);
  bool ok = v->Set(self, key, val, false);
  v->Pop(2);
  return ok ? SQ_OK : SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr self = stack_get(v, idx);
  SQObjectPtr key = v->GetUp(-2), val = v->GetUp(-1);
  if (_type(key) == OT_NULL) {
    v->Pop(2);
    v->Raise_Error("null key");
    return SQ_ERROR;
  }
  bool ok = false;
  switch (_type(self)) {
    case OT_TABLE:
      _table(self)->NewSlot(key, val);
      ok = true;
      break;
    case OT_CLASS:
      ok = _class(self)->NewSlot(v->_ss, key, val, false);
      break;
    case OT_INSTANCE:
      ok = _instance(self)->Set(key, val);
      break;
    case OT_ARRAY:
      ok = sq_isnumber(key) && _array(self)->Set(tointeger(key), val);
      break;
    default:
      break;
  }
  v->Pop(2);
  if (!ok) {
    v->Raise_IdxError(key);
    return SQ_ERROR;
  }
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr self = stack_get(v, idx);
  SQObjectPtr key = v->GetUp(-1);
  SQObjectPtr res;
  if (v->Get(self, key, res, false, false)) {
    v->Pop();
    v->Push(res);
    return SQ_OK;
  }
  v->Pop();
  return SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr self = stack_get(v, idx);
  SQObjectPtr key = v->GetUp(-1);
  SQObjectPtr res;
  bool ok = false;
  switch (_type(self)) {
    case OT_TABLE: ok = _table(self)->Get(key, res); break;
    case OT_CLASS: ok = _class(self)->Get(key, res); break;
    case OT_INSTANCE: ok = _instance(self)->Get(key, res); break;
    case OT_ARRAY: ok = sq_isnumber(key) && _array(self)->Get(tointeger(key), res); break;
    default:
      v->Pop();
      return sq_aux_invalidtype(v, _type(self));
  }
  v->Pop();
  if (!ok) {
    v->Raise_Error("the index doesn't exist");
    return SQ_ERROR;
  }
  v->Push(res);
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  sq_aux_paramscheck(v, 2);
  API_TRY
  SQObjectPtr self = stack_get(v, idx);
  SQObjectPtr key = v->GetUp(-1);
  if (_type(self) != OT_TABLE) {
    v->Pop();
    return sq_aux_invalidtype(v, _type(self));
  }
  SQObjectPtr t;
  _table(self)->Get(key, t);
  _table(self)->Remove(key);
  v->Pop();
  if (pushval) v->Push(t);
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
  sq_aux_paramscheck(v, 2);
  API_TRY
  SQObjectPtr* arr;
  _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
  SQObjectPtr a = *arr;
  _array(a)->_values.push_back(v->GetUp(-1));
  v->Pop();
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
  sq_aux_paramscheck(v, 1);
  API_TRY
  SQObjectPtr* arr;
  _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
  SQObjectPtr a = *arr;
  if (_array(a)->Size() > 0) {
    SQObjectPtr t = _array(a)->_values.top();
    _array(a)->_values.pop_back();
    if (pushval) v->Push(t);
    return SQ_OK;
  }
  v->Raise_Error("empty array");
  return SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
  sq_aux_paramscheck(v, 1);
  API_TRY
  SQObjectPtr* arr;
  _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
  if (newsize < 0) {
    v->Raise_Error("negative size");
    return SQ_ERROR;
  }
  SQObjectPtr a = *arr;
  _array(a)->_values.resize(uint32_t(newsize));
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
  sq_aux_paramscheck(v, 1);
  SQObjectPtr* o;
  _GETSAFE_OBJ(v, idx, OT_ARRAY, o);
  SQArray* arr = _array(*o);
  SQInteger n = arr->Size();
  for (SQInteger i = 0; i < n / 2; i++) {
    SQObject t = arr->_values[uint32_t(i)];
    static_cast<SQObject&>(arr->_values[uint32_t(i)]) = arr->_values[uint32_t(n - 1 - i)];
    static_cast<SQObject&>(arr->_values[uint32_t(n - 1 - i)]) = t;
  }
  return SQ_OK;
}

SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
  sq_aux_paramscheck(v, 1);
  SQObjectPtr* arr;
  _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
  if (itemidx < 0 || itemidx >= _array(*arr)->Size()) {
    v->Raise_Error("index out of range");
    return SQ_ERROR;
  }
  _array(*arr)->_values.remove(uint32_t(itemidx));
  return SQ_OK;
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
  sq_aux_paramscheck(v, 1);
  API_TRY
  SQObjectPtr* arr;
  _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
  SQObjectPtr a = *arr;
  if (destpos < 0 || destpos > _array(a)->Size()) {
    v->Raise_Error("index out of range");
    return SQ_ERROR;
  }
  _array(a)->_values.insert(uint32_t(destpos), v->GetUp(-1));
  v->Pop();
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr self = stack_get(v, idx);
  SQObjectPtr mt = v->GetUp(-1);
  SQObjectType type = _type(self);
  switch (type) {
    case OT_TABLE:
    case OT_USERDATA:
      if (_type(mt) == OT_TABLE) {
        if (!static_cast<SQDelegable*>(_refcounted(self))->SetDelegate(_table(mt))) {
          v->Raise_Error("delegate cycle");
          return SQ_ERROR;
        }
      } else if (_type(mt) == OT_NULL) {
        static_cast<SQDelegable*>(_refcounted(self))->SetDelegate(nullptr);
      } else {
        return sq_aux_invalidtype(v, type);
      }
      v->Pop();
      return SQ_OK;
    default:
      return sq_aux_invalidtype(v, type);
  }
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr& self = stack_get(v, idx);
  switch (_type(self)) {
    case OT_TABLE:
    case OT_USERDATA: {
      SQTable* d = static_cast<SQDelegable*>(_refcounted(self))->_delegate;
      if (d)
        v->Push(SQObjectPtr(d));
      else
        v->Push(SQObjectPtr());
      return SQ_OK;
    }
    default:
      v->Raise_Error("wrong type");
      return SQ_ERROR;
  }
  API_CATCH(v)
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr& self = stack_get(v, idx);
  switch (_type(self)) {
    case OT_CLOSURE:
      if (SQInteger(nval) < _closure(self)->_noutervalues) {
        _closure(self)->_outervalues[nval] = stack_get(v, -1);
        v->Pop();
        return SQ_OK;
      }
      break;
    case OT_NATIVECLOSURE:
      if (SQInteger(nval) < _nativeclosure(self)->_noutervalues) {
        _nativeclosure(self)->_outervalues[nval] = stack_get(v, -1);
        v->Pop();
        return SQ_OK;
      }
      break;
    default:
      return sq_aux_invalidtype(v, _type(self));
  }
  v->Raise_Error("invalid free var index");
  return SQ_ERROR;
}

const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
  SQObjectPtr self = stack_get(v, idx);
  const SQChar* name = nullptr;
  try {
    if (_type(self) == OT_CLOSURE) {
      SQClosure* c = _closure(self);
      if (SQInteger(nval) < c->_noutervalues) {
        v->Push(c->_outervalues[nval]);
        name = _string(c->Proto()->_outervalues[uint32_t(nval)]._name)->_val;
      }
    } else if (_type(self) == OT_NATIVECLOSURE) {
      SQNativeClosure* c = _nativeclosure(self);
      if (SQInteger(nval) < c->_noutervalues) {
        v->Push(c->_outervalues[nval]);
        name = "@NATIVE";
      }
    }
  } catch (SQOutOfMemory&) {
    v->Raise_OutOfMemory();
  }
  return name;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
  API_TRY
  SQObjectPtr o = stack_get(v, idx);
  SQObjectPtr& refpos = stack_get(v, -1);
  SQInteger pos = _type(refpos) == OT_NULL ? 0 : (sq_isnumber(refpos) ? tointeger(refpos) : -1);
  SQObjectPtr k, val;
  SQInteger r = -1;
  switch (_type(o)) {
    case OT_TABLE:
      if (pos >= 0) r = _table(o)->Next(pos, k, val);
      break;
    case OT_CLASS:
      if (pos >= 0) r = _class(o)->Next(pos, k, val);
      break;
    case OT_ARRAY:
      if (pos >= 0 && pos < _array(o)->Size()) {
        k = SQObjectPtr(pos);
        val = _array(o)->_values[uint32_t(pos)];
        r = pos + 1;
      }
      break;
    case OT_INSTANCE:
      if (pos >= 0 && _instance(o)->_class->_members) {
        SQObjectPtr mi;
        r = _instance(o)->_class->_members->Next(pos, k, mi);
        if (r >= 0) _instance(o)->Get(k, val);
      }
      break;
    default:
      v->Raise_Error("cannot iterate a %s", GetTypeName(o));
      return SQ_ERROR;
  }
  if (r < 0) return SQ_ERROR;
  stack_get(v, -1) = SQObjectPtr(r);
  v->Push(k);
  v->Push(val);
  return SQ_OK;
  API_CATCH(v)
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
  SQObjectPtr& o = stack_get(v, idx);
  switch (_type(o)) {
    case OT_TABLE: _table(o)->Clear(); break;
    case OT_ARRAY: _array(o)->_values.resize(0); break;
    default:
      v->Raise_Error("clear only works on table and array");
      return SQ_ERROR;
  }
  return SQ_OK;
}

// --- calls -------------------------------------------------------------------
SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
  API_TRY
  SQObjectPtr res;
  SQObjectPtr clo = v->GetUp(-(params + 1));
  if (v->Call(clo, params, v->_top - params, res, raiseerror != 0)) {
    if (!v->_suspended) {
      v->Pop(params);
      if (retval) v->Push(res);
    }
    return SQ_OK;
  }
  v->Pop(params);
  return SQ_ERROR;
  API_CATCH(v)
}

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
  API_TRY
  SQObjectPtr gen = v->GetUp(-1);
  if (_type(gen) != OT_GENERATOR) {
    v->Raise_Error("only generators can be resumed");
    return SQ_ERROR;
  }
  SQObjectPtr res;
  if (!v->Execute(gen, 0, v->_top, res, raiseerror != 0, SQVM::ET_RESUME_GENERATOR))
    return SQ_ERROR;
  if (retval) v->Push(res);
  return SQ_OK;
  API_CATCH(v)
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
  SQUnsignedInteger cstksize = v->_callsstack.size();
  if (level >= cstksize) return nullptr;
  SQUnsignedInteger lvl = cstksize - level - 1;
  CallInfo& ci = v->_callsstack[lvl];
  if (!ci._proto) return nullptr;
  SQInteger stackbase = v->_stackbase;
  for (SQUnsignedInteger i = cstksize - 1; i > lvl; i--) stackbase = v->_callsstack[i]._stackbase;
  SQUnsignedInteger nop = SQUnsignedInteger(ci._ip - ci._proto->_instructions._vals);
  if (nop) nop--;
  try {
    return ci._proto->GetLocal(v, SQUnsignedInteger(stackbase), idx, nop);
  } catch (SQOutOfMemory&) {
    return nullptr;
  }
}

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err) {
  try {
    v->_lasterror = SQObjectPtr(SQString::Create(v->_ss, err));
  } catch (SQOutOfMemory&) {
    v->_lasterror.Null();
  }
  v->_errorhandled = false;
  return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v) { v->_lasterror.Null(); }

void sq_getlasterror(HSQUIRRELVM v) {
  API_TRY
  v->Push(v->_lasterror);
  API_CATCH_VOID(v)
}

// --- raw objects -------------------------------------------------------------
SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po) {
  *po = stack_get(v, idx);
  return SQ_OK;
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) {
  API_TRY
  v->Push(SQObjectPtr(obj));
  API_CATCH_VOID(v)
}

void sq_addref(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!ISREFCOUNTED(_type(*po))) return;
  API_TRY
  SQTable* refs = _table(v->_ss->_refs_table);
  SQObjectPtr count;
  SQInteger n = refs->Get(*po, count) ? _integer(count) : 0;
  refs->NewSlot(*po, SQObjectPtr(n + 1));
  API_CATCH_VOID(v)
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po) {
  if (!ISREFCOUNTED(_type(*po))) return SQTrue;
  if (_type(v->_ss->_refs_table) != OT_TABLE) return SQTrue;
  SQTable* refs = _table(v->_ss->_refs_table);
  SQObjectPtr count;
  if (!refs->Get(*po, count)) return SQTrue;
  SQInteger n = _integer(count) - 1;
  if (n <= 0) {
    SQObjectPtr keep(*po);  // the key must outlive the removal
    refs->Remove(*po);
    return SQTrue;
  }
  refs->Set(*po, SQObjectPtr(n));
  return SQFalse;
}

void sq_resetobject(HSQOBJECT* po) {
  po->_unVal.raw = nullptr;
  po->_type = OT_NULL;
}

const SQChar* sq_objtostring(HSQOBJECT* o) {
  if (_type(*o) == OT_STRING) return _string(*o)->_val;
  return nullptr;
}

SQInteger sq_objtointeger(HSQOBJECT* o) {
  if (sq_isnumber(*o)) return tointeger(*o);
  return 0;
}

SQFloat sq_objtofloat(HSQOBJECT* o) {
  if (sq_isnumber(*o)) return tofloat(*o);
  return 0;
}

SQBool sq_objtobool(HSQOBJECT* o) { return sq_isfalse(*o) ? SQFalse : SQTrue; }

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return v->_ss->CollectGarbage(v); }

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si) {
  SQInteger cssize = SQInteger(v->_callsstack.size());
  if (level < 0 || level >= cssize) return SQ_ERROR;
  CallInfo& ci = v->_callsstack[uint32_t(cssize - level - 1)];
  si->funcname = "unknown";
  si->source = "NATIVE";
  si->line = -1;
  if (_type(ci._closure) == OT_CLOSURE) {
    SQFunctionProto* f = _closure(ci._closure)->Proto();
    if (_type(f->_name) == OT_STRING) si->funcname = _string(f->_name)->_val;
    if (_type(f->_sourcename) == OT_STRING) si->source = _string(f->_sourcename)->_val;
    const SQInstruction* ip = ci._ip;
    if (ip > f->_instructions._vals) ip--;
    si->line = f->GetLine(ip);
  } else if (_type(ci._closure) == OT_NATIVECLOSURE) {
    SQNativeClosure* c = _nativeclosure(ci._closure);
    if (_type(c->_name) == OT_STRING) si->funcname = _string(c->_name)->_val;
  }
  return SQ_OK;
}

}  // extern "C"
