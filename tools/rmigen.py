#!/usr/bin/env python3
"""Generates an engine interface, its stub and its skeleton from one operation table.

    rmigen.py TABLE OUTDIR [--test]

TABLE holds a few settings lines (interface, library, stub, skeleton, engine,
ports, operations, follow, wait, acts) and one row per operation:
    slot | call name | kind | argument bytes | result bytes | C++ declaration
The byte columns are checked against the declaration, so a row whose
declaration and wire form disagree stops the build. OUTDIR receives
<If>.h, <Stub>.h, <Stub>.cpp, <Skel>.h and <Skel>.cpp; with --test it
receives <If>Cases.h instead, the recording fake engine and the per-operation
cases that the tests run.

Lines starting with `flat` describe the engine's flat C interface (see
FlatInterface); from them OUTDIR also receives <p>_flat.h (the C header),
<p>_flat_forward.h and .cpp (the forwarding entries shared by the engine and
its proxy library), <p>_flat_fake.cpp (the recording fake) and
<p>_flat_replies.h (which operations wait for a reply), <p> being the entry
prefix in lower case.
"""
import re
import sys
from pathlib import Path

# Wire items of the byte columns, by the C++ type of an argument (in) or a
# result (return or out-parameter) they stand for.
IN_TYPES = {'bool': 'bool', 'int': 'int', 'unsigned': 'unsigned', 'unsigned long': 'unsigned long',
            'HWND': 'HWND', 'string': 'const koString&', 'colour': 'const unsigned char*'}
RETURN_TYPES = {'bool': {'bool'}, 'int': {'int'}, 'unsigned': {'unsigned'},
                'unsigned long': {'unsigned long'}, 'string': {'koString', 'const koString&'}}
OUT_TYPES = {'int': 'int&', 'string': 'koString&', 'colour': 'unsigned char*'}
SIZES = {'bool': 1, 'int': 4, 'unsigned': 4, 'unsigned long': 4, 'HWND': 4, 'colour': 3, 'int pair': 8}


class TableError(Exception):
    pass


def wire_items(column):
    """'int (4), string into int&, koString&' -> ['int', 'string']."""
    column = re.sub(r' into .*$', '', column)
    column = re.sub(r', returned as .*$', '', column)
    if column == '-':
        return []
    items = []
    for part in column.split(','):
        m = re.fullmatch(r'\s*([A-Za-z ]+?)\s*(?:\((\d+)\))?\s*', part)
        if not m or m.group(1) not in SIZES and m.group(1) != 'string':
            raise TableError(f'unknown wire item {part.strip()!r}')
        if m.group(2) and int(m.group(2)) != SIZES[m.group(1)]:
            raise TableError(f'{part.strip()!r}: wrong byte count')
        items.append(m.group(1))
    return items


def parse_declaration(text):
    m = re.fullmatch(r'(.+?)\s*\b(\w+)\((.*)\)\s*(const)?', text)
    if not m:
        raise TableError(f'cannot read declaration {text!r}')
    params = []
    for p in filter(None, (s.strip() for s in m.group(3).split(','))):
        pm = re.fullmatch(r'(.+?)\s*(\w+)', p)
        params.append((pm.group(1).replace(' &', '&').replace(' *', '*'), pm.group(2)))
    return m.group(1).strip(), m.group(2), params, bool(m.group(4))


def fields(items, params, types, what):
    """Pairs each wire item with the parameters it carries: [(item, [names])]."""
    out, rest = [], list(params)
    for item in items:
        wanted = [types['int'], types['int']] if item == 'int pair' else [types.get(item)]
        taken, rest = rest[:len(wanted)], rest[len(wanted):]
        if [t for t, _ in taken] != wanted:
            raise TableError(f'{what} {item!r} does not fit {taken}')
        out.append((item, [n for _, n in taken]))
    if rest:
        raise TableError(f'{what}s {rest} have no bytes')
    return out


class Operation:
    def __init__(self, row):
        cols = [c.strip() for c in row.split('|')]
        if len(cols) != 6:
            raise TableError('a row has six columns')
        self.slot, self.name, self.kind = int(cols[0]), cols[1], cols[2]
        self.ret, decl_name, params, self.const = parse_declaration(cols[5])
        if decl_name != self.name:
            raise TableError(f'declaration names {decl_name}')
        if self.kind not in ('S', 'N', 'Q'):
            raise TableError(f'unknown kind {self.kind}')
        self.params = params
        ins = [p for p in params if p[0] in IN_TYPES.values()]
        outs = [p for p in params if p[0] in OUT_TYPES.values()]
        if len(ins) + len(outs) != len(params) or params[:len(ins)] != ins:
            raise TableError('arguments come first, out-parameters last')
        self.ins = fields(wire_items(cols[3]), ins, IN_TYPES, 'argument')
        results = wire_items(cols[4])
        if self.ret != 'void':
            if len(results) != 1 or self.ret not in RETURN_TYPES.get(results[0], ()):
                raise TableError(f'result {cols[4]!r} does not fit {self.ret}')
            self.outs = []
            self.result = results[0]
        else:
            self.outs = fields(results, outs, OUT_TYPES, 'result')
            self.result = None
        has_result = self.result or self.outs
        if (self.kind == 'Q') != bool(has_result) or (self.kind == 'N') != (not self.ins and not has_result):
            raise TableError(f'kind {self.kind} does not fit the bytes')

    def declaration(self, scope=''):
        params = ', '.join(f'{t} {n}' for t, n in self.params)
        return f'{self.ret} {scope}{self.name}({params}){" const" if self.const else ""}'


class Table:
    def __init__(self, path):
        self.settings, self.follow, self.wait, self.acts, self.ops = {}, {}, {}, set(), []
        self.flat = None
        flat_lines = []
        for number, line in enumerate(Path(path).read_text().splitlines(), 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            try:
                if line.startswith('flat '):
                    flat_lines.append((number, line[5:].strip()))
                    continue
                if '|' in line:
                    self.ops.append(Operation(line))
                    continue
                key, *values = line.split()
                if key == 'follow':
                    self.follow[values[0]] = values[1]
                elif key == 'wait':
                    self.wait[values[0]] = int(values[1])
                elif key == 'acts':
                    self.acts.update(values)
                else:
                    self.settings[key] = values
            except (TableError, ValueError, IndexError, AttributeError) as error:
                sys.exit(f'{path}:{number}: {error}')
        s = self.settings
        self.iface, self.lib, self.stub, self.skel = (s[k][0] for k in ('interface', 'library', 'stub', 'skeleton'))
        self.member, self.getter = s['engine']
        self.request_port, self.reply_port = s['ports']
        self.api = self.lib.upper() + '_API'
        if [op.slot for op in self.ops] != list(range(int(s['operations'][0]))):
            sys.exit(f'{path}: slots must run from 0 to {s["operations"][0]} - 1')
        names = [op.name for op in self.ops]
        kinds = {op.name: (op.kind, len(op.ins)) for op in self.ops}
        for name in self.follow:
            if kinds.get(name) != ('S', 1):
                sys.exit(f'{path}: {name} is no one-way call with one argument to follow')
        for name in self.wait:
            if kinds.get(name, ('',))[0] != 'Q':
                sys.exit(f'{path}: {name} is no query that could wait')
        for name in self.acts:
            if kinds.get(name, ('',))[0] != 'Q':
                sys.exit(f'{path}: {name} is no query that could be asked again')
        if len(set(names)) != len(names):
            sys.exit(f'{path}: call names repeat')
        if flat_lines:
            self.flat = FlatInterface(path, flat_lines, self)


def put(buf, item, names):
    if item == 'int pair':
        return f'rmilink::putPair({buf}, {names[0]}, {names[1]});'
    helper = {'colour': 'putColour', 'HWND': 'putHandle'}.get(item, 'put')
    return f'rmilink::{helper}({buf}, {names[0]});'


def take(buf, item, names):
    if item == 'int pair':
        return f'rmilink::takePair({buf}, {names[0]}, {names[1]});'
    helper = {'colour': 'takeColour', 'HWND': 'takeHandle'}.get(item, 'take')
    return f'rmilink::{helper}({buf}, {names[0]});'


def interface_header(t):
    lines = [f'// The engine interface {t.iface}, in the slot order its stub and skeleton share.',
             f'// Generated by tools/rmigen.py from {t.iface}.ops; edit the table, not this file.',
             '#pragma once', '', '#include <cstdint>', '', '#include "koString.h"', '',
             f'#define {t.api} __attribute__((visibility("default")))', '']
    if any(t == 'HWND' for op in t.ops for t, _ in op.params):
        lines += ['// A native window (an X11 window id); travels as 4 bytes.',
                  'using HWND = std::uintptr_t;', '']
    lines += [f'class {t.api} {t.iface} {{', ' public:']
    lines += [f'  virtual {op.declaration()} = 0;' for op in t.ops]
    lines += [' protected:', f'  {t.iface}() = default;', f'  {t.iface}(const {t.iface}&) = default;',
              f'  {t.iface}& operator=(const {t.iface}&) = default;',
              '  // Not deleted through this interface.', f'  ~{t.iface}() = default;', '};', '']
    return '\n'.join(lines)


def stub_header(t):
    overrides = '\n'.join(f'  {op.declaration()} override;' for op in t.ops)
    return f'''// {t.stub}: {t.iface} carried to a remote engine, one named remote invocation per
// operation. A proxy derives from it and implements invokeNotify.
// Generated by tools/rmigen.py from {t.iface}.ops.
#pragma once

#include "{t.iface}.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "rmilink/rmi_channel.h"

class {t.api} {t.stub} : public koObject, public {t.iface} {{
  KO_CLASS_INFO({t.stub}, koObject)

 public:
  // Creates the closed channel: requests to port {t.request_port}, replies on port {t.reply_port}.
  {t.stub}();
  bool open();
  bool close();
  // Adopts the settings object and applies it (an open channel closes and reopens).
  void setRMIProperty(const koObjectPtr<vzRMIProperty>& settings);
  const koObjectPtr<vzRMIProperty>& getRMIProperty() const;
  // Move this end's channel to a multicast group, or to a time to live from 1 to
  // 255 (anything else changes nothing); nothing is sent.
  void followAddress(const koString& address);
  void followTimeToLive(unsigned long timeToLive);
  // The channel's group and time to live.
  koString getChannelAddress() const;
  unsigned long getChannelTimeToLive() const;

  // The outcome of every call, on the calling thread, before a query's result
  // is decoded. It must not call into a stub of this library: the calls are
  // serialised by one lock and share one result buffer.
  virtual void invokeNotify(const koString& name, bool succeeded) = 0;

{overrides}

 protected:
  ~{t.stub}() override;
  static void invokeNotifyProc(const koString& name, bool succeeded, void* user);

  koObjectPtr<vzRemoteInterface> _remoteInterface;  // held for the stub's life
}};
'''


def skel_header(t):
    return f'''// {t.skel}: serves the engine behind {t.iface} to remote stubs; every request names
// one operation, which is carried out on the channel's thread.
// Generated by tools/rmigen.py from {t.iface}.ops.
#pragma once

#include "{t.iface}.h"
#include "koObject.h"
#include "koObjectPtr.h"
#include "rmilink/rmi_channel.h"

class koCriticalSection;

class {t.api} {t.skel} : public koObject {{
  KO_CLASS_INFO({t.skel}, koObject)

 public:
  // Creates the closed channel: requests on port {t.request_port}, replies to port
  // {t.reply_port}. The engine is not held: it must outlive every request.
  explicit {t.skel}({t.iface}* engine);
  bool open();
  // Returns once no request is being carried out any more.
  bool close();
  void setRMIProperty(const koObjectPtr<vzRMIProperty>& settings);
  const koObjectPtr<vzRMIProperty>& getRMIProperty() const;
  const {t.iface}* {t.getter}() const {{ return {t.member}; }}

  // Carries out every request holding `lock` (null: none), so remote calls are
  // serialised with the engine's other entrants. Set it before open; the lock must
  // outlive the channel. Lock order: the engine lock, then the channel's own; a
  // thread holding the engine lock may close, move or release the skeleton.
  void setEngineLock(const koCriticalSection* lock);
  // Move the channel to a multicast group, or to a time to live from 1 to 255
  // (anything else changes nothing), safely beside a request in flight.
  void followAddress(const koString& address);
  void followTimeToLive(unsigned long timeToLive);
  // The channel's group and time to live (copies, safe from any thread).
  koString getChannelAddress() const;
  unsigned long getChannelTimeToLive() const;

 protected:
  ~{t.skel}() override;
  // Carries out one request. For a name it does not know it reads nothing
  // from in and writes nothing to out, so a derived skeleton can call it
  // first and then serve names of its own. A derived skeleton with members
  // that invoke uses releases _remoteObject first in its destructor: that
  // stops the channel's thread before those members go.
  virtual void invoke(const koString& name, vzInvokeData& in, vzInvokeData& out);
  static void invokeProc(const koString& name, vzInvokeData& in, vzInvokeData& out, void* user);

  koObjectPtr<vzRemoteObject> _remoteObject;

 private:
  {t.iface}* {t.member};
}};
'''


def stub_operation(t, op):
    body = [f'  static const koString kName("{op.name}");',
            '  std::lock_guard<std::recursive_mutex> guard(gBuffers.lock);']
    if op.kind == 'N':
        body.append('  _remoteInterface->invoke(kName);')
    else:
        body.append('  gBuffers.arguments.reset();')
        body += ['  ' + put('gBuffers.arguments', item, names) for item, names in op.ins]
        if op.kind == 'S':
            body.append('  _remoteInterface->invoke(kName, gBuffers.arguments);')
        else:
            tries = 'rmilink::kActingTries' if op.name in t.acts else ''
            if op.name in t.wait:
                # The wait is shared by the tries: a repeat goes while the
                # engine may still work on the call, and is answered once.
                share = f' / {tries}' if tries else ''
                body.append(f'  rmilink::LongerWait wait(*_remoteInterface, {t.wait[op.name]}{share});')
            body.append(f'  _remoteInterface->invoke(kName, gBuffers.arguments, gBuffers.result{", " + tries if tries else ""});')
    if op.name in t.follow:
        kind = 'Address' if op.ins[0][0] == 'string' else 'TimeToLive'
        body.append(f'  rmilink::follow{kind}(*_remoteInterface, {t.follow[op.name]});')
    if op.result == 'string':
        body.append('  rmilink::take(gBuffers.result, gBuffers.text);')
        body.append('  return gBuffers.text;')
    elif op.result:
        body.append(f'  {op.ret} result{{}};')
        body.append('  ' + take('gBuffers.result', op.result, ['result']))
        body.append('  return result;')
    body += ['  ' + take('gBuffers.result', item, names) for item, names in op.outs]
    return f'{op.declaration(t.stub + "::")} {{\n' + '\n'.join(body) + '\n}\n'


def stub_source(t):
    ops = '\n'.join(stub_operation(t, op) for op in t.ops)
    return f'''// Generated by tools/rmigen.py from {t.iface}.ops; edit the table, not this file.
#include "{t.stub}.h"

#include <mutex>

#include "rmilink/rmi_codec.h"

namespace {{
// Shared by every {t.stub} of the library; its lock keeps their calls one at a time.
rmilink::StubBuffers gBuffers;
}}  // namespace

{t.stub}::{t.stub}()
    : _remoteInterface(new vzRemoteInterface(&{t.stub}::invokeNotifyProc, this)) {{
  _remoteInterface->setProperty(
      rmilink::channelSettings({t.request_port}, {t.reply_port}, rmilink::kInvokeTimeoutMs));
}}

{t.stub}::~{t.stub}() = default;

bool {t.stub}::open() {{
  std::lock_guard<std::recursive_mutex> guard(gBuffers.lock);
  return _remoteInterface->open();
}}

bool {t.stub}::close() {{
  std::lock_guard<std::recursive_mutex> guard(gBuffers.lock);
  return _remoteInterface->close();
}}

void {t.stub}::setRMIProperty(const koObjectPtr<vzRMIProperty>& settings) {{
  std::lock_guard<std::recursive_mutex> guard(gBuffers.lock);
  _remoteInterface->setProperty(settings);
}}

const koObjectPtr<vzRMIProperty>& {t.stub}::getRMIProperty() const {{
  return _remoteInterface->getProperty();
}}

void {t.stub}::followAddress(const koString& address) {{
  std::lock_guard<std::recursive_mutex> guard(gBuffers.lock);
  rmilink::followAddress(*_remoteInterface, address);
}}

void {t.stub}::followTimeToLive(unsigned long timeToLive) {{
  std::lock_guard<std::recursive_mutex> guard(gBuffers.lock);
  rmilink::followTimeToLive(*_remoteInterface, timeToLive);
}}

koString {t.stub}::getChannelAddress() const {{ return _remoteInterface->getAddress(); }}

unsigned long {t.stub}::getChannelTimeToLive() const {{ return _remoteInterface->getTimeToLive(); }}

void {t.stub}::invokeNotifyProc(const koString& name, bool succeeded, void* user) {{
  static_cast<{t.stub}*>(user)->invokeNotify(name, succeeded);
}}

{ops}'''


def skel_operation(t, op):
    body, args = [], []
    for item, names in op.ins:
        for name in names:
            decl = {'string': f'koString {name};', 'colour': f'unsigned char {name}[3]{{}};',
                    'HWND': f'HWND {name}{{}};', 'bool': f'bool {name}{{}};',
                    'unsigned': f'unsigned {name}{{}};',
                    'unsigned long': f'unsigned long {name}{{}};'}.get(item, f'int {name}{{}};')
            body.append(decl)
            args.append(name)
        body.append(take('args', item, names))
    for item, names in op.outs:
        for name in names:
            body.append({'string': f'koString {name};',
                         'colour': f'unsigned char {name}[3]{{}};'}.get(item, f'int {name}{{}};'))
            args.append(name)
    call = f'skel.{t.member}->{op.name}({", ".join(args)})'
    if op.result:
        body.append(f'{put("reply", op.result, [call])}')
    else:
        body.append(call + ';')
        body += [put('reply', item, names) for item, names in op.outs]
    if op.name in t.follow:
        kind = 'Address' if op.ins[0][0] == 'string' else 'TimeToLive'
        body.append(f'rmilink::follow{kind}(*skel._remoteObject, {t.follow[op.name]});')
    params = f'Self& skel, vzInvokeData&{" args" if op.ins else ""}, '
    params += f'vzInvokeData&{" reply" if op.result or op.outs else ""}'
    lines = '\n'.join('         ' + line for line in body)
    return f'      {{"{op.name}", []({params}) {{\n{lines}\n       }}}},'


def skel_source(t):
    ops = '\n'.join(skel_operation(t, op) for op in t.ops)
    return f'''// Generated by tools/rmigen.py from {t.iface}.ops; edit the table, not this file.
#include "{t.skel}.h"

#include "rmilink/rmi_codec.h"

{t.skel}::{t.skel}({t.iface}* engine)
    : _remoteObject(new vzRemoteObject(&{t.skel}::invokeProc, this)), {t.member}(engine) {{
  _remoteObject->setProperty(rmilink::channelSettings({t.reply_port}, {t.request_port}, 0));
}}

// The channel goes first, so that no request reaches a half-destroyed skeleton.
{t.skel}::~{t.skel}() {{ _remoteObject = nullptr; }}

bool {t.skel}::open() {{ return _remoteObject->open(); }}

bool {t.skel}::close() {{ return _remoteObject->close(); }}

void {t.skel}::setRMIProperty(const koObjectPtr<vzRMIProperty>& settings) {{
  _remoteObject->setProperty(settings);
}}

const koObjectPtr<vzRMIProperty>& {t.skel}::getRMIProperty() const {{
  return _remoteObject->getProperty();
}}

void {t.skel}::setEngineLock(const koCriticalSection* lock) {{ _remoteObject->setEngineLock(lock); }}

void {t.skel}::followAddress(const koString& address) {{ rmilink::followAddress(*_remoteObject, address); }}

void {t.skel}::followTimeToLive(unsigned long timeToLive) {{
  rmilink::followTimeToLive(*_remoteObject, timeToLive);
}}

koString {t.skel}::getChannelAddress() const {{ return _remoteObject->getAddress(); }}

unsigned long {t.skel}::getChannelTimeToLive() const {{ return _remoteObject->getTimeToLive(); }}

void {t.skel}::invokeProc(const koString& name, vzInvokeData& in, vzInvokeData& out, void* user) {{
  static_cast<{t.skel}*>(user)->invoke(name, in, out);
}}

// Reads the arguments (defaults where bytes are missing), calls the engine
// with every out-parameter value-initialised, and writes the result.
void {t.skel}::invoke(const koString& name, vzInvokeData& in, vzInvokeData& out) {{
  using Self = {t.skel};
  using Run = void (*)(Self&, vzInvokeData&, vzInvokeData&);
  static const struct {{
    const char* name;
    Run run;
  }} kOperations[] = {{
{ops}
  }};
  if (!{t.member}) return;
  for (const auto& operation : kOperations) {{
    if (name == operation.name) {{
      operation.run(*this, in, out);
      return;
    }}
  }}
}}
'''


# The flat C interface. Settings and rows of the table:
#   flat prefix Orrin                the entries' names: prefix + operation name with a capital
#   flat entries 125 124             how many entries the engine and the proxy library export
#   flat skip quit freeze            operations without an entry
#   flat own setAddress ...          operations whose entries each library writes itself
#   flat head|tail engine|proxy|both | C declaration [| fake]
# Head rows come before the operations' entries, tail rows after them. Rows of
# one library only are declared under <P>_FLAT_PROXY (proxy) or its absence
# (engine). A char or unsigned char array parameter names the caller's buffer
# size (char value[256]). fake: the fake's answer without a programmed result
# (true, 1), or `callback`, `registry-read`, `registry-write`.
SCALARS = {'bool', 'int', 'unsigned', 'unsigned long', 'HWND'}
C_IN = {'const koString&': ('const char*', None), 'const unsigned char*': ('const unsigned char', 3)}
C_OUT = {'int&': ('int*', None), 'koString&': ('char', 128), 'unsigned char*': ('unsigned char', 3)}


class FlatParam:
    def __init__(self, ctype, name, size=None):
        self.ctype, self.name, self.size = ctype, name, size
        if ctype in SCALARS:
            self.kind = 'scalar'
        elif ctype == 'const char*':
            self.kind = 'in text'
        elif ctype == 'const unsigned char' and size == 3:
            self.kind = 'in colour'
        elif ctype in ('UICallbackFunction', 'void*'):
            self.kind = 'pointer'
        elif ctype == 'int*':
            self.kind = 'out int'
        elif ctype == 'char' and size:
            self.kind = 'out text'
        elif ctype == 'unsigned char' and size == 3:
            self.kind = 'out colour'
        else:
            raise TableError(f'no flat form for parameter {ctype} {name}')

    def declaration(self):
        if self.size:
            return f'{self.ctype} {self.name}[{self.size}]'
        return f'{self.ctype} {self.name}'


class FlatEntry:
    def __init__(self, name, ret, params, where, op=None, own=False, fake=None):
        self.name, self.ret, self.params, self.where = name, ret, params, where
        self.op, self.own, self.fake = op, own, fake
        if ret not in SCALARS | {'void', 'const char*'}:
            raise TableError(f'{name}: no flat form for result {ret}')

    def declaration(self):
        params = ', '.join(p.declaration() for p in self.params) or 'void'
        return f'{self.ret} {self.name}({params})'


def parse_c_declaration(text, where, fake):
    m = re.fullmatch(r'(.+?)\s*\b(\w+)\((.*)\)', text)
    if not m:
        raise TableError(f'cannot read declaration {text!r}')
    params = []
    for part in filter(None, (s.strip() for s in m.group(3).split(','))):
        if part == 'void':
            continue
        pm = re.fullmatch(r'(.+?)\s*\b(\w+)(?:\[(\d+)\])?', part)
        if not pm:
            raise TableError(f'cannot read parameter {part!r}')
        params.append(FlatParam(pm.group(1).replace(' *', '*'), pm.group(2),
                                int(pm.group(3)) if pm.group(3) else None))
    return FlatEntry(m.group(2), m.group(1).replace(' *', '*').strip(), params, where, fake=fake)


def entry_of_operation(prefix, op, own):
    params = []
    for ctype, name in op.params:
        if ctype in SCALARS:
            params.append(FlatParam(ctype, name))
        elif ctype in C_IN:
            params.append(FlatParam(C_IN[ctype][0], name, C_IN[ctype][1]))
        elif ctype in C_OUT:
            params.append(FlatParam(C_OUT[ctype][0], name, C_OUT[ctype][1]))
        else:
            raise TableError(f'{op.name}: no flat form for {ctype}')
    ret = 'const char*' if op.ret in ('koString', 'const koString&') else op.ret
    return FlatEntry(prefix + op.name[0].upper() + op.name[1:], ret, params, 'both', op=op, own=own)


class FlatInterface:
    def __init__(self, path, lines, table):
        self.skip, self.own, head, tail = set(), set(), [], []
        counts = None
        for number, line in lines:
            try:
                if '|' in line:
                    cols = [c.strip() for c in line.split('|')]
                    place, where = cols[0].split()
                    if place not in ('head', 'tail') or where not in ('engine', 'proxy', 'both'):
                        raise TableError(f'unknown row {cols[0]!r}')
                    entry = parse_c_declaration(cols[1], where, cols[2] if len(cols) > 2 else None)
                    (head if place == 'head' else tail).append(entry)
                    continue
                key, *values = line.split()
                if key == 'prefix':
                    self.prefix = values[0]
                elif key == 'entries':
                    counts = (int(values[0]), int(values[1]))
                elif key == 'skip':
                    self.skip.update(values)
                elif key == 'own':
                    self.own.update(values)
                else:
                    raise TableError(f'unknown flat setting {key!r}')
            except (TableError, ValueError, IndexError, AttributeError) as error:
                sys.exit(f'{path}:{number}: {error}')
        names = {op.name for op in table.ops}
        for name in self.skip | self.own:
            if name not in names:
                sys.exit(f'{path}: flat: {name} is no operation')
        try:
            ops = [entry_of_operation(self.prefix, op, op.name in self.own)
                   for op in table.ops if op.name not in self.skip]
        except TableError as error:
            sys.exit(f'{path}: {error}')
        self.entries = head + ops + tail
        self.lower = self.prefix.lower()
        self.api = self.prefix.upper() + '_FLAT_API'
        self.proxy_macro = self.prefix.upper() + '_FLAT_PROXY'
        self.iface = table.iface
        self.table_name = Path(path).name
        found = (len(self.library('engine')), len(self.library('proxy')))
        if counts and found != counts:
            sys.exit(f'{path}: flat: {found[0]} engine and {found[1]} proxy entries, not {counts[0]} and {counts[1]}')
        for where in ('engine', 'proxy'):
            names = [e.name for e in self.library(where)]
            if len(set(names)) != len(names):
                sys.exit(f'{path}: flat: entry names repeat in the {where} library')

    def library(self, where):
        return [e for e in self.entries if e.where in ('both', where)]

    def union(self):
        """Every entry of either library once; the engine's form where both differ."""
        chosen = {}
        for e in self.entries:
            if e.name not in chosen or e.where == 'engine':
                chosen[e.name] = e
        return [e for e in self.entries if chosen[e.name] is e]


def flat_header(f):
    lines, condition, flipped = [], None, False
    for e in f.entries:
        wanted = {'both': None, 'engine': f'#ifndef {f.proxy_macro}', 'proxy': f'#ifdef {f.proxy_macro}'}[e.where]
        if wanted != condition:
            if condition and wanted and not flipped:
                lines.append('#else')
                flipped = True
            else:
                if condition:
                    lines.append('#endif')
                if wanted:
                    lines.append(wanted)
                flipped = False
            condition = wanted
        lines.append(f'{f.api} {e.declaration()};')
    if condition:
        lines.append('#endif')
    engine, proxy = len(f.library('engine')), len(f.library('proxy'))
    guard = f'VARZEL_{f.prefix.upper()}_FLAT_H'
    body = '\n'.join(lines)
    return f"""/* The flat C interface of the {f.prefix} engine library and of its proxy
   library: {engine} and {proxy} entries, the operations of {f.iface} in their order
   between the library's own entries. Generated by tools/rmigen.py from
   {f.table_name}; edit the table, not this file.

   Programs built against the proxy library define {f.proxy_macro}
   (linking the proxy library's target does that); the header then declares
   the proxy's entries where the two differ.

   Contract of every entry:
   - It runs on the caller's thread. A program calls it from one thread (its
     GUI thread); a proxy's calls must never overlap.
   - Texts in are UTF-8 (a null pointer counts as the empty text). A text
     result points into the library's result buffer of VZ_FLAT_RESULT_TEXT_SIZE
     bytes, one per thread: copy it before the next text result on that thread.
   - A text copied into a caller's buffer is cut to the size the parameter
     names, with its terminating zero, at a character boundary. A colour is
     three bytes R, G, B.
   - Between Shutdown and the next Initialize only Initialize, Shutdown,
     IsInitialized and the registry entries do anything; the others answer 0,
     false or an empty text and leave out-parameters untouched.
   - A proxy reports every remote call through the UI callback
     ("InvokeSucceeded", "InvokeFailed"), inside the call. */
#ifndef {guard}
#define {guard}

#include "flat_types.h"

#define {f.api} __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {{
#endif

{body}

#ifdef __cplusplus
}}
#endif

#endif /* {guard} */
"""


def forward_header(f):
    return f"""// Binds the forwarding entries of the {f.prefix} flat interface ({f.lower}_flat_forward.cpp,
// compiled into the engine library and into its proxy library) to the object they
// call. Generated by tools/rmigen.py from {f.table_name}. The contract is that of
// flat_forward.h: Initialize binds the engine (or proxy) object with the lock every
// entry holds around its operation (null: none), Shutdown binds null; both on the
// host's thread.
#pragma once

#include "{f.iface}.h"

class koCriticalSection;

namespace {f.lower}_flat {{

void bind({f.iface}* target, const koCriticalSection* lock);
// The bound object; null when none.
{f.iface}* target();

}}  // namespace {f.lower}_flat
"""


def fallback(ret):
    return {'bool': 'false', 'const char*': 'flat::emptyText()'}.get(ret, f'static_cast<{ret}>(0)')


# How an argument of each kind is passed on: to the operation, to the fake's record.
FORWARD_ARGUMENTS = {'in text': 'koString({0})', 'in colour': 'flat::colour({0})', 'scalar': '{0}'}
FAKE_ARGUMENTS = {'in text': 'flat_fake::textArgument({0})', 'in colour': 'flat_fake::colourArgument({0})',
                  'scalar': 'flat_fake::integerArgument({0})', 'pointer': 'flat_fake::pointerArgument({0})'}


def forward_entry(f, e):
    locals_, args, after = [], [], []
    for p in e.params:
        if p.kind in FORWARD_ARGUMENTS:
            args.append(FORWARD_ARGUMENTS[p.kind].format(p.name))
        elif p.kind == 'out int':
            # Starts from the caller's value: an operation that leaves its
            # output alone (a bad index) leaves the caller's alone too.
            locals_.append(f'int {p.name}Value = {p.name} ? *{p.name} : 0;')
            args.append(f'{p.name}Value')
            after.append(f'flat::store({p.name}, {p.name}Value);')
        elif p.kind == 'out text':
            locals_.append(f'koString {p.name}Value;')
            args.append(f'{p.name}Value')
            after.append(f'flat::copyText({p.name}, {p.size}, {p.name}Value);')
        elif p.kind == 'out colour':
            locals_.append(f'unsigned char {p.name}Value[3]{{}};')
            args.append(f'{p.name}Value')
            after.append(f'flat::copyColour({p.name}, {p.name}Value);')
        else:
            raise TableError(f'{e.name}: cannot forward {p.kind}')
    call = f'engine.{e.op.name}({", ".join(args)})'
    body = list(locals_)
    if e.ret == 'void':
        body += [f'{call};'] + after
        lam = f'[&]({f.iface}& engine) {{'
        head = '  gBinding.call(__func__, '
    else:
        result = f'flat::resultText({call})' if e.ret == 'const char*' else call
        body.append(f'return {result};')
        lam = f'[&]({f.iface}& engine) -> {e.ret} {{'
        head = f'  return gBinding.call(__func__, {fallback(e.ret)}, '
    inner = ''.join(f'    {line}\n' for line in body)
    return f'{f.api} {e.declaration()} {{\n{head}{lam}\n{inner}  }});\n}}\n'


def forward_source(f):
    entries = '\n'.join(forward_entry(f, e) for e in f.entries if e.op and not e.own)
    return f"""// The forwarding entries of the {f.prefix} flat interface: each calls its {f.iface}
// operation on the bound object and converts arguments and result.
// Generated by tools/rmigen.py from {f.table_name}; edit the table, not this file.
#include "{f.lower}_flat_forward.h"

#include "flat_forward.h"
#include "flat_text.h"
#include "{f.lower}_flat.h"

namespace {{
flat::Binding<{f.iface}> gBinding;
}}  // namespace

void {f.lower}_flat::bind({f.iface}* target, const koCriticalSection* lock) {{ gBinding.bind(target, lock); }}

{f.iface}* {f.lower}_flat::target() {{ return gBinding.target(); }}

extern "C" {{

{entries}
}}  // extern "C"
"""


def fake_entry(e):
    args, outputs, index = [], [], 1 if e.ret != 'void' else 0
    for p in e.params:
        if p.kind in FAKE_ARGUMENTS:
            args.append(FAKE_ARGUMENTS[p.kind].format(p.name))
        elif p.kind == 'out int':
            outputs.append(f'if (out.size() > {index}) flat::store({p.name}, '
                           f'static_cast<int>(flat_fake::integer(out, {index}, 0)));')
            index += 1
        elif p.kind == 'out text':
            if e.fake == 'registry-read':
                continue
            outputs.append(f'if (out.size() > {index}) flat::copyText({p.name}, {p.size}, '
                           f'std::string_view(flat_fake::text(out, {index})));')
            index += 1
        elif p.kind == 'out colour':
            outputs.append(f'if (out.size() > {index}) flat_fake::copyColour({p.name}, out, {index});')
            index += 1
    record = f'flat_fake::record("{e.name}", {{{", ".join(args)}}})'
    uses_out = e.ret != 'void' or outputs or e.fake == 'registry-read'
    body = [f'const flat_fake::Values out = {record};' if uses_out else f'{record};']
    names = [p.name for p in e.params]
    if e.fake == 'callback':
        body.append(f'flat_fake::registerCallback({names[0]}, {names[1]});')
    elif e.fake == 'registry-write':
        body.append(f'flat_fake::setRegistry({names[0]} ? {names[0]} : "", {names[1]} ? {names[1]} : "", '
                    f'{names[2]} ? {names[2]} : "");')
    elif e.fake == 'registry-read':
        body.append(f'flat::copyText({names[3]}, {e.params[3].size}, std::string_view(flat_fake::registryValue('
                    f'out, {names[0]}, {names[1]}, {names[2]})));')
    body += outputs
    default = {'callback': 'true', 'registry-read': None, 'registry-write': None}.get(e.fake, e.fake)
    if e.ret == 'bool':
        body.append(f'return flat_fake::integer(out, 0, {1 if default in ("true", "1") else 0}) != 0;')
    elif e.ret == 'const char*':
        body.append('return flat::resultText(std::string_view(flat_fake::text(out, 0)));')
    elif e.ret != 'void':
        body.append(f'return static_cast<{e.ret}>(flat_fake::integer(out, 0, {default or 0}));')
    inner = ''.join(f'  {line}\n' for line in body)
    return f'{e.declaration()} {{\n{inner}}}\n'


def fake_source(f):
    entries = '\n'.join(f'{f.api} ' + fake_entry(e) for e in f.union())
    calls = '\n'.join(f'    {{"{e.name}", "{e.op.name}", {"true" if e.op.kind == "Q" else "false"}}},'
                      for e in f.entries if e.op)
    return f"""// The recording fake of the {f.prefix} flat interface: every entry of the engine
// library and of its proxy library records its call and answers the results a test
// programmed (flat_fake.h). Generated by tools/rmigen.py from {f.table_name}.
#include <cstdint>
#include <string_view>

#include "flat_fake.h"
#include "flat_text.h"

// Declared here with the engine's forms: the fake defines the union of both libraries.
#include "{f.lower}_flat.h"

namespace {{
// The operation each entry of an operation calls, as the proxy reports it.
constexpr flat_fake::RemoteCall kRemoteCalls[] = {{
{calls}
}};
[[maybe_unused]] const bool kRemoteCallsKnown = flat_fake::registerRemoteCalls(kRemoteCalls);
}}  // namespace

extern "C" {{

{entries}
}}  // extern "C"
"""


def replies_header(t):
    f = t.flat
    queries = sorted(op.name for op in t.ops if op.kind == 'Q')
    names = ''.join(f'    "{name}",\n' for name in queries)
    return f"""// Which operations of {t.iface} wait for the engine's reply: only the reply of such a
// query tells that the engine answers, since a proxy reports a one-way call as
// succeeded ("InvokeSucceeded") once it is sent. Generated by tools/rmigen.py
// from {f.table_name}; edit the table, not this file.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace {f.lower}_flat {{

// The queries' names, sorted.
inline constexpr std::array<std::string_view, {len(queries)}> kQueries = {{
{names}}};

// Whether the operation of this name (as a proxy reports it) waits for a reply.
inline bool waitsForReply(std::string_view operation) {{
  return std::binary_search(kQueries.begin(), kQueries.end(), operation);
}}

}}  // namespace {f.lower}_flat
"""


def flat_files(table):
    f = table.flat
    if not f:
        return {}
    return {f'{f.lower}_flat.h': flat_header(f), f'{f.lower}_flat_forward.h': forward_header(f),
            f'{f.lower}_flat_forward.cpp': forward_source(f), f'{f.lower}_flat_fake.cpp': fake_source(f),
            f'{f.lower}_flat_replies.h': replies_header(table)}


# Test support: a fake engine that records each call's name and argument bytes
# and answers fixed values, and one case per operation built from the same rows.
def test_value(item, slot, index):
    """A C++ expression for the value an argument (index < 8) or a result takes."""
    n = slot * 16 + index + 1
    return {'bool': 'true', 'int': f'{-n * 1000 - 7}', 'unsigned': f'{n * 100000 + 3}u',
            'unsigned long': f'{n * 100000 + 5}ul', 'HWND': f'HWND{{0x{n:x}0000u}}',
            'string': f'koString("v{slot}:{index}")', 'int pair': f'{-n * 1000 - 7}'}[item]


def test_fake_operation(op):
    lines = [f'rmitest::Call call{{"{op.name}", {{}}}};']
    for item, names in op.ins:
        helper = 'appendColour' if item == 'colour' else 'append'
        lines += [f'rmitest::{helper}(call.arguments, {name});' for name in names]
    lines.append('record(std::move(call));')
    index = 8
    for item, names in op.outs:
        for name in names:
            lines.append(f'rmitest::fillColour({name}, {op.slot}, {index});' if item == 'colour'
                         else f'{name} = {test_value(item, op.slot, index)};')
            index += 1
    if op.ret == 'const koString&':
        lines += [f'_text = {test_value("string", op.slot, 8)};', 'return _text;']
    elif op.result:
        lines.append(f'return {test_value(op.result, op.slot, 8)};')
    return f'  {op.declaration()} override {{\n' + ''.join(f'    {l}\n' for l in lines) + '  }'


def test_case(t, op):
    args, expect_args, index = [], [], 0
    for item, names in op.ins:
        for _ in names:
            if item == 'colour':
                args.append(f'rmitest::colour({op.slot}, {index})')
                expect_args.append(f'rmitest::colourBytes({op.slot}, {index})')
            else:
                args.append(test_value(item, op.slot, index))
                expect_args.append(f'rmitest::bytes({args[-1]})')
            index += 1
    run, expect_result, index = [], [], 8
    if op.result:
        expect_result.append(f'rmitest::bytes({test_value(op.result, op.slot, 8)})')
    for item, names in op.outs:
        for name in names:
            run.append({'string': f'koString {name};', 'colour': f'unsigned char {name}[3]{{}};'}
                       .get(item, f'int {name}{{}};'))
            expect_result.append(f'rmitest::colourBytes({op.slot}, {index})' if item == 'colour'
                                 else f'rmitest::bytes({test_value(item, op.slot, index)})')
            args.append(name)
            index += 1
    call = f'engine.{op.name}({", ".join(args)})'
    if op.result:
        run.append(f'return rmitest::bytes({call});')
    else:
        run += [f'{call};', 'std::vector<unsigned char> got;']
        run += [f'rmitest::{"appendColour" if item == "colour" else "append"}(got, {name});'
                for item, names in op.outs for name in names]
        run.append('return got;')
    return (f'    {{"{op.name}", \'{op.kind}\',\n'
            f'     []([[maybe_unused]] {t.iface}& engine) -> std::vector<unsigned char> {{\n' +
            ''.join(f'       {line}\n' for line in run) + '     },\n'
            f'     rmitest::concat({{{", ".join(expect_args)}}}),\n'
            f'     rmitest::concat({{{", ".join(expect_result)}}})}},')


def flat_test_case(t, entry):
    op, args, expect_args, index = entry.op, [], [], 0
    for item, names in op.ins:
        for _ in names:
            if item == 'colour':
                args.append(f'rmitest::colour({op.slot}, {index})')
                expect_args.append(f'rmitest::colourBytes({op.slot}, {index})')
            else:
                value = test_value(item, op.slot, index)
                args.append(f'{value}.c_str()' if item == 'string' else value)
                expect_args.append(f'rmitest::bytes({value})')
            index += 1
    run, expect_result, got, index = [], [], [], 8
    if op.result:
        expect_result.append(f'rmitest::bytes({test_value(op.result, op.slot, 8)})')
    for item, names in op.outs:
        for name in names:
            if item == 'string':
                run.append(f'char {name}[128]{{}};')
                args.append(name)
                got.append(f'rmitest::append(got, koString({name}));')
            elif item == 'colour':
                run.append(f'unsigned char {name}[3]{{}};')
                args.append(name)
                got.append(f'rmitest::appendColour(got, {name});')
            else:
                run.append(f'int {name}{{}};')
                args.append(f'&{name}')
                got.append(f'rmitest::append(got, {name});')
            expect_result.append(f'rmitest::colourBytes({op.slot}, {index})' if item == 'colour'
                                 else f'rmitest::bytes({test_value(item, op.slot, index)})')
            index += 1
    call = f'{entry.name}({", ".join(args)})'
    if entry.ret == 'const char*':
        run.append(f'return rmitest::bytes(koString({call}));')
    elif op.result:
        run.append(f'return rmitest::bytes({call});')
    else:
        run += [f'{call};', 'std::vector<unsigned char> got;'] + got + ['return got;']
    return (f'    {{"{op.name}", \'{op.kind}\',\n'
            f'     []({t.iface}&) -> std::vector<unsigned char> {{\n' +
            ''.join(f'       {line}\n' for line in run) + '     },\n'
            f'     rmitest::concat({{{", ".join(expect_args)}}}),\n'
            f'     rmitest::concat({{{", ".join(expect_result)}}})}},')


def flat_test_header(t):
    f = t.flat
    cases = '\n'.join(flat_test_case(t, e) for e in f.entries if e.op and not e.own)
    return f'''// The forwarding entries of the {f.prefix} flat interface as test cases: each calls
// its entry with the values of the link cases, so the fake engine must see the same
// argument bytes and the caller the same result bytes. Generated by tools/rmigen.py.
#pragma once

#include <vector>

#include "{t.iface}.h"
#include "rmi_test_values.h"
#include "{f.lower}_flat.h"

inline const std::vector<rmitest::Case<{t.iface}>>& {f.prefix}FlatCases() {{
  static const std::vector<rmitest::Case<{t.iface}>> kCases = {{
{cases}
  }};
  return kCases;
}}
'''


def test_header(t):
    fake = '\n'.join(test_fake_operation(op) for op in t.ops)
    cases = '\n'.join(test_case(t, op) for op in t.ops)
    return f'''// Test support generated by tools/rmigen.py from {t.iface}.ops.
#pragma once

#include <vector>

#include "{t.iface}.h"
#include "rmi_test_values.h"

// Records every call with the bytes of the arguments it received and answers
// the values the cases expect.
class {t.iface}Fake : public {t.iface}, public rmitest::Recorder {{
 public:
  virtual ~{t.iface}Fake() = default;

{fake}

 private:
  mutable koString _text;
}};

// One row per operation: the call made on the stub, the argument bytes the
// engine must receive and the result bytes the caller must get back.
inline const std::vector<rmitest::Case<{t.iface}>>& {t.iface}Cases() {{
  static const std::vector<rmitest::Case<{t.iface}>> kCases = {{
{cases}
  }};
  return kCases;
}}
'''


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    table = Table(sys.argv[1])
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    files = {f'{table.iface}.h': interface_header(table), f'{table.stub}.h': stub_header(table),
             f'{table.stub}.cpp': stub_source(table), f'{table.skel}.h': skel_header(table),
             f'{table.skel}.cpp': skel_source(table), **flat_files(table)}
    if sys.argv[3:] == ['--test']:
        files = {f'{table.iface}Cases.h': test_header(table)}
        if table.flat:
            files[f'{table.flat.lower}_flat_cases.h'] = flat_test_header(table)
    for name, text in files.items():
        (out / name).write_text(text)


if __name__ == '__main__':
    main()
