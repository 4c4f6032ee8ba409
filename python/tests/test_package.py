# The package around the compiled module: its version is the project's, and its
# type stubs say every public name and argument the module has.
import ast
import inspect
import os
import re
from pathlib import Path

import lumvera

SOURCE = Path(os.environ.get("LUMVERA_SOURCE_DIR") or Path(__file__).resolve().parents[2])
STUBS = Path(lumvera.__file__).with_name("__init__.pyi")


def stub_tree():
    return ast.parse(STUBS.read_text(), filename=str(STUBS))


def public(names):
    return {name for name in names if not name.startswith("_")}


def defined_names(body):
    names = set()
    for node in body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets if isinstance(t, ast.Name))
    return names


def test_the_version_is_the_projects():
    text = (SOURCE / "CMakeLists.txt").read_text()
    project = re.search(r"project\(\s*Lumvera\s+VERSION\s+([0-9][0-9.]*)", text).group(1)
    assert re.fullmatch(r"\d+\.\d+\.\d+", lumvera.__version__)
    assert lumvera.__version__ == project


def test_the_stubs_and_py_typed_come_with_the_package():
    assert STUBS.is_file()
    assert STUBS.with_name("py.typed").is_file()


def test_the_stubs_name_every_public_name_and_nothing_else():
    tree = stub_tree()
    assert public(defined_names(tree.body)) == public(dir(lumvera))
    assert "__version__" in defined_names(tree.body)
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    for name, node in classes.items():
        kind = getattr(lumvera, name)
        # The module's own members, not those every exception or object has.
        own = public(vars(kind))
        if issubclass(kind, BaseException):
            own -= public(dir(BaseException))
        assert public(defined_names(node.body)) == own, name


def signature_in_doc(function):
    """The argument names of the signature on the first line of a docstring."""
    found = re.match(r"\w+\((.*?)\)", (function.__doc__ or "").strip())
    if found is None:
        return None
    words = [word.split("=")[0].strip().lstrip("*") for word in found.group(1).split(",")]
    return [word for word in words if word]


def stub_arguments(node):
    arguments = node.args
    names = [a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs]
    if arguments.kwarg is not None:
        names.append(arguments.kwarg.arg)
    return [name for name in names if name != "self"]


def test_the_stubs_give_the_arguments_the_module_takes():
    checked = 0
    for node in stub_tree().body:
        if isinstance(node, ast.FunctionDef):
            pairs = [(getattr(lumvera, node.name), node)]
        elif isinstance(node, ast.ClassDef):
            kind = getattr(lumvera, node.name)
            pairs = [(inspect.getattr_static(kind, method.name), method) for method in node.body
                     if isinstance(method, ast.FunctionDef) and method.name in vars(kind)]
            if kind.__doc__ and kind.__doc__.startswith(node.name + "("):
                init = next(m for m in node.body
                            if isinstance(m, ast.FunctionDef) and m.name == "__init__")
                assert signature_in_doc(kind) == stub_arguments(init), node.name
                checked += 1
        else:
            continue
        for function, stub in pairs:
            function = getattr(function, "__func__", function)
            expected = signature_in_doc(function)
            if expected is not None:
                assert expected == stub_arguments(stub), stub.name
                checked += 1
    # Every function and method of the module gives its signature in its docstring.
    assert checked >= 11
