"""The game's performance figures, each beside its limit: bench/run is the entry point."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
