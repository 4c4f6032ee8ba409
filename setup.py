"""Builds the compiled module lumvera._lumvera with the project's own CMake.

Only the module's target is built, in Release, for the Python that runs this
script; the version is the one in the top CMakeLists.txt.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*Lumvera\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        sys.exit("setup.py: no 'project(Lumvera VERSION ...)' in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(SOURCE), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython3_EXECUTABLE={sys.executable}",
            # The wheel stands alone: named time zones would need the system's libdate-tz,
            # so this build reads offsets from UTC only, as the Windows build does.
            "-DCMAKE_DISABLE_FIND_PACKAGE_date=ON",
            # The module needs neither the tests nor their framework.
            "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        environment = dict(os.environ)
        if shutil.which("ccache"):
            configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
            # Paths relative to the checkout, so that another clone finds the same objects.
            environment.setdefault("CCACHE_BASEDIR", str(SOURCE))
            environment.setdefault("CCACHE_NOHASHDIR", "1")
        # pybind11 from pip (an isolated build) keeps its CMake files inside the package.
        try:
            import pybind11

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        subprocess.run(configure, check=True, env=environment)
        command = ["cmake", "--build", str(build), "--target", "lumvera_python"]
        if self.parallel:
            command += ["--parallel", str(self.parallel)]
        subprocess.run(command, check=True, env=environment)

        built = sorted((build / "python" / "lumvera").glob("_lumvera*" + ext_suffix()))
        if not built:
            sys.exit(f"setup.py: the build made no _lumvera module in {build / 'python' / 'lumvera'}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


def ext_suffix():
    import sysconfig

    return sysconfig.get_config_var("EXT_SUFFIX")


setup(
    version=project_version(),
    ext_modules=[Extension("lumvera._lumvera", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Apart from build/, where the default preset builds.
    options={"build": {"build_base": "build-python"}},
)
