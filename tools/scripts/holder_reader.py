"""The compiler's view of the classes of a tree, for the holder checks
(check-holders, check-ui-holders): each class with its bases, each data
member, variable at namespace scope and function static with its type, read
by libclang on the build's compile commands, so that macros, aliases,
specialisations, default template arguments and bases are resolved by the
compiler and not by a reading of the text.

What it gives, for the files of the layers asked (engine/, ui/ ...):

  classes   qualified name -> Class (its short name, bases as the compiler
            resolved them, whether it is a template, its file);
  members   every data member (of any class, a function's local class too),
            static data member, variable at namespace scope (named
            FileStem::name) and function static or thread_local
            (Class::function::name), with its type as a tree (Shape) the
            checks read;
  bodies    Class::function -> [(file, body text)] for every function
            defined in the layers (what an engine referent names);
  casts     the members and variables a function stores an address cast to
            an integer in (reinterpret_cast, a C-style or functional cast,
            std::bit_cast).

Each translation unit is parsed once with libclang; the unity batch sources
of the build group a target's sources, so each header is parsed once a batch
rather than once a source, and the standard library's headers the layers
include are parsed once into a precompiled header the units start from.
The units are parsed in parallel, up to six at once; the first unit to
reach a file claims it (a marker in a scratch folder) and only it walks
that file's declarations, so a header's classes are walked once, not once
a unit. Function bodies are walked only where their text can declare a
static, a local class or a cast. A header of the layers that no
translation unit includes, and a source of theirs that none compiles (one
the build's configuration leaves out, or one added since it was
configured), is parsed on its own, with the options of a source of its
layer. Nothing is kept between runs.

What would leave the checks reading nothing fails them instead: a missing
compile_commands.json, one that compiles no source of the layers, a unit
the compiler cannot parse, and a worker that dies (libclang crashing on a
unit) all stop the check with a message.

Limitations:
[ ] a header no unit includes is parsed alone with the options of another
    unit of its layer: one that is not self-contained fails the check as
    not parsed, rather than being read
[ ] an address cast to an integer is seen only where a function stores the
    cast straight into a member or variable: a cast passed through a helper
    first is not
[ ] a template's member is read as a specialisation makes it where a class
    derives from that specialisation or holds it, or where it is
    instantiated explicitly: one made only by a new-expression or handed
    to a factory (written out, or named by an alias) is not read
"""
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

try:
    import clang.cindex as ci
except ImportError:  # Debian's python3-clang-14 lives in the system's dist-packages
    sys.path.append("/usr/lib/python3/dist-packages")
    import clang.cindex as ci

LIBCLANG = "/usr/lib/llvm-14/lib/libclang-14.so.1"
if os.path.exists(LIBCLANG) and not ci.Config.loaded:
    ci.Config.set_library_file(LIBCLANG)

K = ci.CursorKind
T = ci.TypeKind
RECORD_KINDS = {K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE,
                K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
FUNCTION_KINDS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION,
                  K.FUNCTION_TEMPLATE}
SCOPE_KINDS = {K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL}
# The text of a body that may declare what lives past a call, or store an
# address as an integer: only such bodies are walked.
BODY_WORDS = re.compile(rb'\b(?:static|thread_local|class|struct|union|reinterpret_cast|bit_cast)\b|'
                        rb'\b(?:u?int(?:ptr|64)_t|size_t|long)\s*[)(]')
# Options of the build that change nothing of what is declared.
DROPPED = re.compile(r'^-(?:fsanitize|fno-sanitize|O\d?$|g\d?$|Werror|W[a-z]|fno-omit|fcolor|fdiagnostics)')
MAX_DEPTH = 8
CASTS = {K.CSTYLE_CAST_EXPR, K.CXX_REINTERPRET_CAST_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR}
# Comments and literals, so that what is in a body's comments is not taken
# for a write (a block comment keeps its line breaks).
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def _blank(m):
    s = m.group(0)
    if s.startswith('"'):
        return '""'
    if s.startswith("'"):
        return "' '"
    return re.sub(r'[^\n]', ' ', s)


class Class:
    __slots__ = ("name", "short", "bases", "template", "rel", "line", "base_templates", "ctor_template")

    def __init__(self, name, short, rel, line, template):
        self.name, self.short, self.rel, self.line, self.template = name, short, rel, line, template
        # The classes the compiler resolved each base to (an alias, a mixin
        # template's argument and a specialisation are seen through), and
        # the templates named by the bases as written.
        self.bases, self.base_templates = set(), set()
        # Whether a constructor template takes what it is given (of any type).
        self.ctor_template = False


class Member:
    __slots__ = ("rel", "line", "owner", "name", "text", "shape", "local", "template", "canon", "constant")

    def __init__(self, rel, line, owner, name, text, shape, local=False, template=False, canon="",
                 constant=False):
        self.rel, self.line, self.owner, self.name, self.text = rel, line, owner, name, text
        self.shape, self.local, self.template = shape, local, template
        # The type as the compiler resolved it (aliases written out), and
        # whether it is a constant known when the program is built.
        self.canon, self.constant = canon, constant

    @property
    def key(self):
        return f"{self.owner}::{self.name}"


# A Shape is a tuple the checks read:
#   ("ptr", inner)      a pointer or reference (inner is what it points at)
#   ("arr", inner)      an array
#   ("rec", name, short, args, fields, flags)
#                       a class: its qualified name, the template's short
#                       name, its type arguments (Shapes), the fields of a
#                       specialisation of a template of the layers or of a
#                       lambda ((name, Shape) pairs),
#                       flags: "lambda" (fields are its captures), "std"
#   ("void",)           void (a void* is ("ptr", ("void",)))
#   ("int", names)      an integer type, with the names it was written
#                       through (std::uintptr_t ...)
#   ("fn",)             a function type (a pointer to one names no object)
#   ("other",)          anything else
#   ("param", name)     a template's own parameter, unresolved


def _sugar_names(t):
    names = []
    for _ in range(8):
        names.append(t.spelling)
        if t.kind == T.ELABORATED:
            t = t.get_named_type()
        elif t.kind == T.TYPEDEF:
            t = t.get_declaration().underlying_typedef_type
        else:
            break
    return tuple(names)


def qualified(cursor):
    """A class's name with its enclosing classes and functions (not its
    namespaces): what the allow-lists name."""
    parts = []
    c = cursor
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.kind in SCOPE_KINDS:
            pass
        elif c.spelling:
            parts.append(c.spelling)
        c = c.semantic_parent
    return "::".join(reversed(parts))


def std_name(cursor):
    c = cursor.semantic_parent
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.kind == K.NAMESPACE and c.spelling == "std":
            return True
        c = c.semantic_parent
    return False


class Reader:
    def __init__(self, root, layers):
        self.root = root
        self.layers = tuple(layers)
        self.classes, self.members, self.bodies, self.casts = {}, [], {}, set()
        self.aliases = {}
        self.seen = set()
        self.files = {}
        self.sources = {}
        self.shapes = {}
        self.included = set()
        # Where the units running at once claim the files they read: each
        # file's declarations are walked by the first unit that reaches it.
        self.claims, self.mine = None, {}

    def owns(self, name):
        mine = self.mine.get(name)
        if mine is None:
            if self.claims is None:
                mine = True
            else:
                marker = os.path.join(self.claims, name.replace(os.sep, "%"))
                try:
                    os.close(os.open(marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY))
                    mine = True
                except FileExistsError:
                    mine = False
            self.mine[name] = mine
        return mine

    def rel(self, f):
        if f is None:
            return None
        raw = f.name if hasattr(f, "name") else f
        r = self.files.get(raw)
        if r is None:
            r = os.path.relpath(os.path.realpath(raw), self.root)
            if not r.split(os.sep)[0] in self.layers:
                r = ""
            self.files[raw] = r
        return r or None

    def text(self, cursor):
        extent = cursor.extent
        start = extent.start
        try:
            name = start.file.name
        except AttributeError:
            return b""
        data = self.sources.get(name)
        if data is None:
            try:
                with open(name, "rb") as f:
                    data = f.read()
            except OSError:
                data = b""
            self.sources[name] = data
        return data[start.offset:extent.end.offset]

    # --- types -----------------------------------------------------------
    def shape(self, t, depth=0):
        t = t.get_canonical()
        key = t.spelling
        if key in self.shapes:
            return self.shapes[key]
        if depth > MAX_DEPTH:
            return ("other",)
        k = t.kind
        if k in (T.POINTER, T.LVALUEREFERENCE, T.RVALUEREFERENCE, T.BLOCKPOINTER):
            s = ("ptr", self.shape(t.get_pointee(), depth + 1))
        elif k in (T.CONSTANTARRAY, T.INCOMPLETEARRAY, T.VARIABLEARRAY, T.DEPENDENTSIZEDARRAY):
            s = ("arr", self.shape(t.get_array_element_type(), depth + 1))
        elif k == T.VOID:
            s = ("void",)
        elif k in (T.FUNCTIONPROTO, T.FUNCTIONNOPROTO, T.MEMBERPOINTER):
            s = ("fn",)
        elif k in (T.INT, T.UINT, T.LONG, T.ULONG, T.LONGLONG, T.ULONGLONG, T.SHORT, T.USHORT, T.CHAR_S,
                   T.UCHAR, T.SCHAR, T.CHAR_U, T.INT128, T.UINT128):
            s = ("int", ())
        elif k == T.RECORD:
            decl = t.get_declaration()
            self.shapes[key] = ("rec", qualified(decl), decl.spelling, (), (), ())  # a class that holds itself
            args = []
            for i in range(max(t.get_num_template_arguments(), 0)):
                a = t.get_template_argument_type(i)
                if a.kind != T.INVALID:
                    args.append(self.shape(a, depth + 1))
            flags = []
            fields = ()
            if std_name(decl):
                flags.append("std")
            if decl.spelling == "" and "lambda" in t.spelling:
                flags.append("lambda")
                fields = tuple((f.spelling, self.shape(f.type, depth + 1)) for f in t.get_fields())
            elif "std" not in flags and args and self.rel(decl.location.file):
                flags.append("layer")
                fields = tuple((f.spelling, self.shape(f.type, depth + 1)) for f in t.get_fields())
            s = ("rec", qualified(decl), decl.spelling, tuple(args), fields, tuple(flags))
        elif k == T.UNEXPOSED and t.get_declaration().kind in RECORD_KINDS:
            # A specialisation that depends on a template's parameters: the
            # template it names.
            decl = t.get_declaration()
            s = ("rec", qualified(decl), decl.spelling, (), (), ("dependent",))
        elif k == T.UNEXPOSED and "type-parameter" in t.spelling:
            s = ("param", t.spelling)
        else:
            s = ("other",)
        self.shapes[key] = s
        return s

    def member_shape(self, t):
        s = self.shape(t)
        if s[0] == "int":
            s = ("int", _sugar_names(t))
        return s

    # --- declarations ----------------------------------------------------
    def add_member(self, cursor, owner, prefix="", local=False, template=False, t=None):
        rel = self.rel(cursor.location.file)
        if rel is None:
            return
        t = cursor.type if t is None else t
        key = (rel, cursor.location.line, cursor.location.column, owner, t.get_canonical().spelling)
        if key in self.seen:
            return
        self.seen.add(key)
        text = f"{prefix}{t.spelling} {cursor.spelling}".replace(self.root + os.sep, "")
        constant = cursor.kind == K.VAR_DECL and b"constexpr" in self.text(cursor).split(cursor.spelling.encode())[0]
        self.members.append(Member(rel, cursor.location.line, owner, cursor.spelling, " ".join(text.split()),
                                   self.member_shape(t), local, template, t.get_canonical().spelling, constant))

    def add_class(self, cursor, name):
        rel = self.rel(cursor.location.file)
        c = self.classes.get(name)
        if c is None:
            c = self.classes[name] = Class(name, cursor.spelling, rel, cursor.location.line,
                                           cursor.kind in (K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION))
        for child in cursor.get_children():
            if child.kind == K.CXX_BASE_SPECIFIER:
                bt = child.type.get_canonical()
                decl = bt.get_declaration()
                if decl.kind != K.NO_DECL_FOUND and decl.spelling:
                    c.bases.add(decl.spelling)
                    if bt.get_num_template_arguments() > 0 and self.rel(decl.location.file):
                        # A specialisation of a template of the layers as a
                        # base (CRTP, a keeper of its argument): its fields
                        # as the argument makes them are the template's.
                        self.instantiated(bt, decl)
                    # A base template that derives from its argument (a
                    # mixin): the argument's classes are bases too.
                    for i in range(max(bt.get_num_template_arguments(), 0)):
                        a = bt.get_template_argument_type(i).get_canonical()
                        ad = a.get_declaration()
                        if a.kind == T.RECORD and ad.spelling:
                            c.base_templates.add((decl.spelling, i, ad.spelling))
                else:
                    # A dependent base: a template's own parameter (a mixin,
                    # -1), or a template named with parameters (-2).
                    words = re.findall(r'[A-Za-z_]\w*', re.sub(r'<.*', '', child.type.spelling))
                    if words:
                        c.base_templates.add((words[-1], -1 if "type-parameter" in bt.spelling else -2, ""))
        return c

    def instantiated(self, bt, decl, depth=0):
        owner = qualified(decl)
        for f in bt.get_fields():
            self.add_member(f, owner, template=True, t=f.type)
        # Its own bases of the same kind, as far as the compiler shows them.
        for child in decl.get_children():
            if child.kind == K.CXX_BASE_SPECIFIER and depth < 3:
                inner = child.type.get_canonical()
                inner_decl = inner.get_declaration()
                if inner.get_num_template_arguments() > 0 and self.rel(inner_decl.location.file):
                    self.instantiated(inner, inner_decl, depth + 1)

    def scope(self, cursor):
        """Reads the declarations of a namespace, a linkage block or the
        translation unit."""
        for child in cursor.get_children():
            f = child.location.file
            if f is None:
                continue
            rel = self.rel(f)
            if rel is None or not self.owns(f.name):
                continue
            if child.kind in SCOPE_KINDS:
                self.scope(child)
                continue
            stem = os.path.splitext(os.path.basename(rel))[0]
            if child.kind in RECORD_KINDS:
                if child.is_definition() or child.kind in (K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION):
                    self.record(child, qualified(child))
                if child.kind in (K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL):
                    # An explicit instantiation (template class zDrawn<aProp>;)
                    # shows no members of its own: the template's, as it
                    # makes them.
                    t = child.type.get_canonical()
                    if t.get_num_template_arguments() > 0:
                        self.instantiated(t, t.get_declaration())
            elif child.kind in (K.TYPEDEF_DECL, K.TYPE_ALIAS_DECL):
                self.alias(child, "")
            elif child.kind == K.VAR_DECL:
                if child.storage_class != ci.StorageClass.EXTERN or child.is_definition():
                    self.add_member(child, stem)
            elif child.kind in FUNCTION_KINDS:
                self.function(child)

    def record(self, cursor, name, function_local=False):
        key = ("class", cursor.location.file.name, cursor.extent.start.offset, cursor.kind)
        if key in self.seen:
            return
        self.seen.add(key)
        if not cursor.is_definition() and cursor.kind not in (K.CLASS_TEMPLATE,
                                                              K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION):
            return
        c = self.add_class(cursor, name)
        template = cursor.kind in (K.CLASS_TEMPLATE, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION)
        for child in cursor.get_children():
            if child.kind == K.FIELD_DECL:
                self.add_member(child, name, local=function_local, template=template)
            elif child.kind == K.VAR_DECL:
                self.add_member(child, name, "static ", local=function_local, template=template)
            elif child.kind in RECORD_KINDS:
                self.record(child, f"{name}::{child.spelling}" if child.spelling else name, function_local)
            elif child.kind in (K.TYPEDEF_DECL, K.TYPE_ALIAS_DECL):
                self.alias(child, name)
            elif child.kind in FUNCTION_KINDS:
                if child.kind == K.FUNCTION_TEMPLATE and child.spelling.split("<")[0] == cursor.spelling:
                    c.ctor_template = True
                self.function(child)

    def alias(self, cursor, owner):
        if self.rel(cursor.location.file):
            self.aliases[(owner, cursor.spelling)] = cursor.underlying_typedef_type.get_canonical().spelling

    def function(self, cursor):
        if not cursor.is_definition():
            return
        key = ("fn", cursor.location.file.name, cursor.extent.start.offset)
        if key in self.seen:
            return
        self.seen.add(key)
        rel = self.rel(cursor.location.file)
        if rel is None:
            return
        parent = cursor.semantic_parent
        owner = qualified(parent) if parent is not None and parent.kind in RECORD_KINDS else ""
        name = f"{owner}::{cursor.spelling}" if owner else cursor.spelling
        children = list(cursor.get_children())
        compound = next((c for c in children if c.kind == K.COMPOUND_STMT), None)
        body = self.text(compound)[1:-1] if compound is not None else b""
        self.bodies.setdefault(name, []).append((rel, NOT_CODE.sub(_blank, body.decode("utf-8", "replace"))))
        if not BODY_WORDS.search(self.text(cursor)):
            return
        initialised = None
        for child in children:
            if child.kind == K.COMPOUND_STMT:
                self.statements(child, name)
            elif child.kind == K.MEMBER_REF:
                initialised = child
            elif initialised is not None and child.kind.is_expression():
                # A constructor's member initialiser: its expression stores
                # into the member just named.
                if child.kind in CASTS:
                    self.cast(child, initialised)
                self.statements(child, name, initialised)

    def statements(self, cursor, function, into=None):
        for child in cursor.get_children():
            kind = child.kind
            if kind == K.VAR_DECL:
                sc = child.storage_class
                tls = child.tls_kind if hasattr(child, "tls_kind") else None
                text = self.text(child)
                if sc == ci.StorageClass.STATIC or re.match(rb'\s*(?:static\s+)?thread_local\b', text) or \
                        (tls is not None and tls != getattr(ci, "TLSKind", None) and str(tls) != "TLSKind.NONE"):
                    prefix = "thread_local " if b"thread_local" in text.split(child.spelling.encode())[0] else \
                        "static "
                    self.add_member(child, function, prefix)
                self.statements(child, function)
            elif kind in RECORD_KINDS:
                if child.is_definition():
                    # An unnamed one is named by its function alone.
                    self.record(child, f"{function}::{child.spelling}" if child.spelling else function,
                                function_local=True)
            elif kind in CASTS or (kind == K.CALL_EXPR and child.spelling == "bit_cast"):
                self.cast(child, cursor if cursor.kind != K.UNEXPOSED_EXPR or into is None else into)
                self.statements(child, function)
            elif kind == K.UNEXPOSED_EXPR:
                self.statements(child, function, into if cursor.kind == K.UNEXPOSED_EXPR else cursor)
            elif kind == K.LAMBDA_EXPR:
                continue
            else:
                self.statements(child, function)

    def cast(self, cast, parent):
        """An address cast to an integer and stored into a member or a
        variable: that variable keeps an address unseen."""
        to = cast.type.get_canonical()
        if to.kind not in (T.LONG, T.ULONG, T.LONGLONG, T.ULONGLONG, T.INT, T.UINT):
            return
        source = [c for c in cast.get_children() if c.kind != K.TYPE_REF]
        if not source or source[-1].type.get_canonical().kind != T.POINTER:
            return
        target = None
        if parent.kind == K.BINARY_OPERATOR or parent.kind == K.COMPOUND_ASSIGNMENT_OPERATOR:
            sides = list(parent.get_children())
            if len(sides) == 2:
                between = self.text(parent)[sides[0].extent.end.offset - parent.extent.start.offset:
                                            sides[1].extent.start.offset - parent.extent.start.offset]
                if re.fullmatch(rb'\s*[-+|^&]?=\s*', between):
                    target = sides[0].referenced
        elif parent.kind in (K.VAR_DECL, K.FIELD_DECL):
            target = parent
        elif parent.kind == K.MEMBER_REF:
            target = parent.referenced
        if target is not None and target.kind in (K.FIELD_DECL, K.VAR_DECL):
            rel = self.rel(target.location.file)
            if rel:
                self.casts.add((rel, target.location.line, target.spelling))

    def read_unit(self, tu):
        for inc in tu.get_includes():
            r = self.rel(inc.include)
            if r:
                self.included.add(r)
        r = self.rel(tu.spelling)
        if r:
            self.included.add(r)
        self.scope(tu.cursor)
        return self


def _parse_args(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, it = [], iter(args[1:])
    for a in it:
        if a in ("-o", "-MF", "-MT", "-MQ"):
            next(it, None)
            continue
        if a in ("-c", "-MD", "-MMD") or DROPPED.match(a):
            continue
        out.append(a)
    file = os.path.join(entry.get("directory", ""), entry["file"])
    out = [a for a in out if os.path.join(entry.get("directory", ""), a) != file]
    return file, out + ["-Wno-everything", "-ferror-limit=0"]


def _work(job):
    root, layers, file, args, header, pch, claims = job
    if pch:
        args = ["-include-pch", pch] + args
    reader = Reader(root, layers)
    reader.claims = claims
    index = ci.Index.create()
    options = ci.TranslationUnit.PARSE_INCOMPLETE
    if header:
        args = args + ["-x", "c++-header"]
    try:
        tu = index.parse(file, args, options=options)
    except ci.TranslationUnitLoadError as e:
        return None, f"{file}: libclang could not parse it ({e})"
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    reader.read_unit(tu)
    problem = None
    if errors:
        d = errors[0]
        where = os.path.relpath(d.location.file.name, root) if d.location.file else os.path.relpath(file, root)
        problem = f"{where}:{d.location.line}: {d.spelling}"
    return (reader.classes, reader.members, reader.bodies, reader.casts, reader.included, reader.aliases), problem


def units(root, build, layers):
    """The translation units of the build that compile sources of the
    layers: a source of a layer itself, or a batch file every one of whose
    sources is one."""
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        sys.exit(f"{path} is missing: configure the build with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "
                 "(./check configures build/check so before the holder checks)")
    with open(path) as f:
        entries = json.load(f)
    chosen, seen = [], set()
    real_root = os.path.realpath(root)
    for entry in entries:
        file, args = _parse_args(entry)
        file = os.path.realpath(file)
        if file in seen:
            continue
        rel = os.path.relpath(file, real_root)
        top = rel.split(os.sep)[0]
        if top in layers:
            seen.add(file)
            chosen.append((file, args))
            continue
        if not file.startswith(os.path.realpath(build) + os.sep):
            continue
        try:
            with open(file) as f:
                text = f.read()
        except OSError:
            continue
        sources = re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M)
        if sources and all(s.split("/")[0] in layers for s in sources):
            seen.add(file)
            chosen.append((file, args))
    return chosen


def read(root, build, layers, processes=6, also=()):
    """(a Reader with the classes, members, bodies, casts and aliases of
    the layers' files, the problems met), read by libclang on the build's
    compile commands. also names layers read too where the units include
    them (for their classes), which choose no unit of their own."""
    root = os.path.realpath(root)
    chosen = units(root, build, layers)
    if not chosen:
        sys.exit(f"{os.path.join(build, 'compile_commands.json')} compiles no source of {', '.join(layers)}: "
                 "nothing would be read (configure the build again, as ./check does)")
    scratch = tempfile.mkdtemp(prefix="holder-reader-")
    try:
        return _read(root, build, layers, processes, chosen, scratch, tuple(also))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def standard_headers(root, layers):
    """The standard library's headers the layers include (<vector>, <cstdint>
    ...): what every unit parses first, put into one precompiled header."""
    found = set()
    for layer in layers:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for name in files:
                if name.endswith((".h", ".hpp", ".inl", ".cpp", ".cc")):
                    with open(os.path.join(folder, name), "rb") as f:
                        found |= set(re.findall(rb'^\s*#\s*include\s*<([a-z_]+)>', f.read(), re.M))
    return sorted(h.decode() for h in found)


def _split_defines(args):
    return tuple(a for a in args if not a.startswith("-D")), frozenset(a for a in args if a.startswith("-D"))


def precompiled(root, layers, chosen, scratch):
    """args -> a precompiled header of the standard headers for the units
    that share the options the standard headers see (a macro one source
    defines for itself, as a fuzz entry point's name, is left out of it):
    the standard library is then parsed once for them all rather than once
    a unit. A unit clang cannot start from it fails its parse, and the check
    with it."""
    headers = standard_headers(root, layers)
    groups = {}
    for file, args in chosen:
        rest, defines = _split_defines(args)
        groups.setdefault(rest, []).append((args, defines))
    made = {}
    compiler = shutil.which("clang++-14") or shutil.which("clang++")
    if not headers or compiler is None:
        return made
    source = os.path.join(scratch, "standard.h")
    with open(source, "w") as f:
        f.write("".join(f"#include <{h}>\n" for h in headers))
    for number, (rest, members) in enumerate(groups.items()):
        if len(members) < 3:
            continue
        common = frozenset.intersection(*(defines for _, defines in members))
        out = os.path.join(scratch, f"standard{number}.pch")
        run = subprocess.run([compiler] + sorted(common) + [a for a in rest if a != "-ferror-limit=0"] +
                             ["-x", "c++-header", source, "-o", out], capture_output=True)
        if run.returncode == 0:
            for args, _ in members:
                made[tuple(args)] = out
    return made


def _read(root, build, layers, processes, chosen, scratch, also=()):
    pch = precompiled(root, layers, chosen, scratch) if len(chosen) >= 3 else {}
    claims = os.path.join(scratch, "claims")
    os.mkdir(claims)
    read_layers = tuple(layers) + also
    jobs = [(root, read_layers, file, args, False, pch.get(tuple(args)), claims) for file, args in chosen]
    jobs.sort(key=lambda job: -os.path.getsize(job[2]))
    merged = Reader(root, layers)
    problems = []

    def merge(results):
        for result, problem in results:
            if problem:
                problems.append(problem)
            if result is None:
                continue
            classes, members, bodies, casts, included, aliases = result
            merged.aliases.update(aliases)
            for name, c in classes.items():
                have = merged.classes.get(name)
                if have is None:
                    merged.classes[name] = c
                else:
                    have.bases |= c.bases
                    have.ctor_template |= c.ctor_template
                    have.base_templates |= c.base_templates
            for m in members:
                key = (m.rel, m.line, m.owner, m.name, m.canon)
                if key not in merged.seen:
                    merged.seen.add(key)
                    merged.members.append(m)
            for name, found in bodies.items():
                have = merged.bodies.setdefault(name, [])
                for item in found:
                    if item not in have:
                        have.append(item)
            merged.casts |= casts
            merged.included |= included

    def run(batch):
        workers = min(processes, len(batch), os.cpu_count() or 1)
        if len(batch) > 3 and workers > 1:
            # A worker that dies (libclang crashing on a unit) breaks the
            # pool, which raises, rather than leaving its unit unread or
            # the check waiting for it for ever.
            try:
                with concurrent.futures.ProcessPoolExecutor(workers) as pool:
                    merge(pool.map(_work, batch))
            except concurrent.futures.process.BrokenProcessPool:
                sys.exit("a libclang worker died while parsing the units: what they declare is not read")
        else:
            merge(map(_work, batch))

    run(jobs)
    # The headers no unit includes, and the sources no unit compiles (one
    # the build's configuration leaves out, or added since it was
    # configured), each parsed alone with the options of a unit of its
    # layer.
    by_layer = {}
    for file, args in chosen:
        rel = os.path.relpath(file, root)
        by_layer.setdefault(rel.split(os.sep)[0], args)
    fallback = next(iter(by_layer.values()))
    alone = []
    for layer in layers:
        for folder, dirs, files in os.walk(os.path.join(root, layer)):
            dirs.sort()
            for name in sorted(files):
                header = name.endswith((".h", ".hpp", ".inl"))
                if not header and not name.endswith((".cpp", ".cc")):
                    continue
                path = os.path.join(folder, name)
                if os.path.relpath(path, root) not in merged.included:
                    args = by_layer.get(layer, fallback)
                    alone.append((root, read_layers, path, args, header, pch.get(tuple(args)), claims))
    run(alone)
    merged.alone = [job[2] for job in alone]
    return merged, problems


# --- reading shapes -------------------------------------------------------------
def held(shape, types, holding, depth=0, passed=frozenset(), through=None):
    """The destroyable type (a short class name of types) a shape keeps by
    address, or None. holding names the templates that keep their argument
    by address though they are not written with a star (a smart pointer, an
    intrusive list, a view). A template's member listed in passed
    (Template::member, with its reason in an allow-list) gives its reason to
    every holder of the template: it is passed by, and its key added to
    through."""
    if depth > MAX_DEPTH:
        return None
    kind = shape[0]
    if kind == "ptr":
        inner = shape[1]
        if inner[0] == "rec" and inner[2] in types:
            return inner[2]
        return held(inner, types, holding, depth + 1, passed, through)
    if kind == "arr":
        return held(shape[1], types, holding, depth + 1, passed, through)
    if kind == "rec":
        _, name, short, args, fields, flags = shape
        if short in COUNTED_TEMPLATES:
            return None  # a counted reference keeps its object alive
        # A template keeps what its arguments keep (a container may store
        # them untyped, or in a base the compiler's view of a
        # specialisation does not show), and a template of the layers what
        # its members keep, as the compiler made them for these arguments.
        for a in args:
            if a[0] == "rec" and a[2] in types and short in holding:
                return a[2]
            if a[0] == "arr" and a[1][0] == "rec" and a[1][2] in types and short in holding:
                return a[1][2]
            found = held(a, types, holding, depth + 1, passed, through)
            if found and short not in CALL_TEMPLATES:
                return found
        for field, f in fields:
            found = held(f, types, holding, depth + 1, passed, through)
            if found and f"{name}::{field}" in passed:
                if through is not None:
                    through.add(f"{name}::{field}")
                continue
            if found:
                return found
    return None


# Templates that keep a pointer to their argument though it is not written
# with a star.
POINTER_TEMPLATES = {"ktLiteList", "ktLiteLink", "ktAutoPtr", "unique_ptr", "shared_ptr", "weak_ptr",
                     "ktIteratorBase", "reference_wrapper", "span", "__normal_iterator", "_List_iterator",
                     "_Rb_tree_iterator", "optional_ref"}
# Counted references: what they point at lives while they do.
COUNTED_TEMPLATES = {"NiPointer"}
# Callables: their arguments are what a call passes, not what is kept (what
# they keep is unseen: see opaque).
CALL_TEMPLATES = {"function", "move_only_function", "ktMessageFuncT", "ktMessageFuncImpl", "ktFunctor"}


def opaque(shape, erased, depth=0):
    """What kind of unseen holder a shape is (a callable's captures, an
    address with its type cast away, an address as an integer), or None;
    erased is the set of the tree's classes that keep what they are given
    behind a base (type-erased)."""
    if depth > MAX_DEPTH:
        return None
    kind = shape[0]
    if kind == "ptr":
        inner = shape[1]
        if inner[0] == "void":
            return "void*"
        return None
    if kind == "int":
        if any(re.search(r'\bu?intptr_t\b', n) for n in shape[1]):
            return "an address as an integer"
        return None
    if kind == "arr":
        return opaque(shape[1], erased, depth + 1)
    if kind == "rec":
        _, name, short, args, fields, flags = shape
        if "std" in flags:
            if short in CALL_TEMPLATES:
                return "std::function"
            if short == "any":
                return "std::any"
        if "lambda" in flags:
            if fields:
                return "a lambda's captures"
            return None
        if name in erased or short in erased:
            return "a type-erased callable"
        for a in args:
            found = opaque(a, erased, depth + 1)
            if found:
                return found
        for _, f in fields:
            found = opaque(f, erased, depth + 1)
            if found:
                return found
    return None


def _mentions(shape, names, depth=0):
    """The name of names (qualified class names) that a shape keeps by
    value, by address, in an array or as a template's argument, or None."""
    if depth > MAX_DEPTH:
        return None
    if shape[0] in ("ptr", "arr"):
        return _mentions(shape[1], names, depth + 1)
    if shape[0] == "rec":
        if shape[1] in names:
            return shape[1]
        for a in shape[3]:
            found = _mentions(a, names, depth + 1)
            if found:
                return found
    return None


def kept_locals(members, found):
    """[(member, what it keeps)] for the members, statics and variables
    (not those of a class declared in a function) whose type is, or holds,
    a class declared in a function one of whose members keeps what found
    lists ((member, what it keeps) pairs): such a local class lives past
    its call once a static keeps it, whatever reason its own member is
    listed with (a table on the stack is 'call', a static of it is not)."""
    local = {}
    for member, held in found:
        if member.local:
            local.setdefault(member.owner, held)
    if not local:
        return []
    kept = []
    for member in members:
        if member.local:
            continue
        name = _mentions(member.shape, local)
        if name:
            kept.append((member, local[name]))
    return kept


def unread(member):
    """For a static (of a class or a function) of a template whose type
    each specialisation gives it (auto, T, T*), which libclang does not show
    for a specialisation the compiler makes on its own: what is unread, or
    None. A field of a template is read as each specialisation a class
    derives from, or holds, makes it."""
    if not member.text.startswith(("static ", "thread_local ")):
        return None
    s = member.shape
    while s[0] in ("ptr", "arr"):
        s = s[1]
    if member.canon.replace("const ", "") == "auto" or s[0] == "param":
        return member.text
    return None


def type_erased(classes, members):
    """The classes that keep what they are given behind a base its
    implementations (class templates) derive from: a constructor template
    takes an object (or a callable) of any type, and a field points at (or
    owns) a class some template of the tree derives from. A std::function
    of the project's own, ktFunctor and ktMessageFuncT, are such. A
    template other than a callable's (a variant) keeps only the types its
    arguments list, which are read as its arguments."""
    template_bases = set()
    for c in classes.values():
        if c.template:
            template_bases |= c.bases
            template_bases |= {b for b, _, _ in c.base_templates}
    erased = set()
    for m in members:
        c = classes.get(m.owner)
        if c is None or not c.ctor_template or (c.template and c.short not in CALL_TEMPLATES):
            continue
        s = m.shape
        while s[0] == "rec" and s[2] in POINTER_TEMPLATES and s[3]:
            s = ("ptr", s[3][0])
        if s[0] == "ptr" and s[1][0] == "rec" and s[1][2] in template_bases:
            erased.add(m.owner)
            erased.add(c.short)
    return erased


def holding_templates(classes):
    """The templates that keep their arguments by address though no star
    is written (POINTER_TEMPLATES), and the layers' templates whose members
    are in a base that depends on their arguments."""
    return POINTER_TEMPLATES | {c.short for c in classes.values()
                                if c.template and any(i in (-1, -2) for _, i, _ in c.base_templates)}


def resolved_bases(classes):
    """short name -> the short names of its bases, a mixin template's
    argument included (class aX : public ktMixin<kGameObject>, where
    ktMixin<B> derives from B)."""
    # A template's parameter named as its base has no declaration: the
    # reader records it with index -1; its argument in a derived class is
    # what the class derives from.
    mixins = {c.short for c in classes.values() if c.template and any(i == -1 for _, i, _ in c.base_templates)}
    bases = {}
    for c in classes.values():
        out = bases.setdefault(c.short, set())
        out |= c.bases
        for template, index, argument in c.base_templates:
            if template in mixins and argument:
                out.add(argument)
    return bases


# --- the self-tests' trees ---------------------------------------------------
# Stand-ins for the standard library and the engine's basics the planted
# trees use: a parse of a few lines rather than of the real headers.
STAND_INS = r"""#pragma once
namespace std
{
using size_t = decltype(sizeof 0);
using uintptr_t = unsigned long;
using intptr_t = long;
using uint64_t = unsigned long;
using int32_t = int;
template <class T> struct allocator { using value_type = T; };
template <class A> struct allocator_traits { using pointer = typename A::value_type*; };
template <class T> struct add_pointer { using type = T*; };
template <class T> using add_pointer_t = typename add_pointer<T>::type;
template <class T, class A = allocator<T>> class vector { T* m_begin = nullptr; };
template <class K, class V> class map { K* m_keys = nullptr; V* m_values = nullptr; };
template <class T> struct default_delete {};
template <class T, class D = default_delete<T>> class unique_ptr { T* m_p = nullptr; };
template <class T, class D> class unique_ptr<T[], D> { T* m_p = nullptr; };
template <class T> class shared_ptr { T* m_p = nullptr; };
template <class T> class span { T* m_p = nullptr; size_t m_n = 0; };
template <class F> class function;
template <class R, class... A> class function<R(A...)>
{
    struct tBase { virtual ~tBase() = default; };
    tBase* m_f = nullptr;
public:
    function() = default;
    template <class F> function(F) {}
};
class any { void* m_p = nullptr; };
template <class T, class U> T bit_cast(const U&);
} // namespace std
template <class T> class ktArray
{
    T* m_data = nullptr;
    int m_count = 0;
public:
    template <class U> void remove(const U&) {}
};
template <class T> class ktAutoPtr { T* m_p = nullptr; };
template <class T, class L = void> class ktLiteList { T* m_head = nullptr; };
template <class T> class ktLiteLink { T* m_next = nullptr; };
class kGameObjectHandle { unsigned m_slot = 0, m_generation = 0; };
template <class T> class ktInterfaceHandle { kGameObjectHandle m_object; };
class kiMessageHandler { public: virtual ~kiMessageHandler() = default; };
class kScribable {};
class kPooledObject {};
struct kProp { int value = 0; };
#define TESSAN_DECLARE_TYPEINFO public: static const int s_typeinfo;
#define TESSAN_DEFINE_TYPEINFO(a, b) static_assert(sizeof(a) > 0);
#define QUORVEL_EXPORT __attribute__((visibility("default")))
"""


def plant_tree(root, files, layers, first=()):
    """Writes files (rel -> text) under root, the stand-ins (fixture/base.h),
    a header that includes first (the tree's own basics, in order) for every
    unit, and build/compile_commands.json with a unit for each source of the
    layers."""
    for rel, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
        with open(os.path.join(root, rel), "w") as f:
            f.write(text)
    os.makedirs(os.path.join(root, "fixture"), exist_ok=True)
    with open(os.path.join(root, "fixture", "base.h"), "w") as f:
        f.write(STAND_INS)
    with open(os.path.join(root, "fixture", "tree.h"), "w") as f:
        f.write("#pragma once\n" + "".join(f'#include "{rel}"\n' for rel in first))
    write_compile_commands(root, layers)


def write_compile_commands(root, layers):
    entries = []
    for layer in layers:
        for folder, dirs, names in os.walk(os.path.join(root, layer)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith((".cpp", ".cc")):
                    path = os.path.join(folder, name)
                    entries.append({"directory": root, "file": path,
                                    "command": f"clang++ -std=c++20 -I{root} -include {root}/fixture/base.h "
                                               f"-include {root}/fixture/tree.h -c {path}"})
    os.makedirs(os.path.join(root, "build"), exist_ok=True)
    with open(os.path.join(root, "build", "compile_commands.json"), "w") as f:
        json.dump(entries, f)
