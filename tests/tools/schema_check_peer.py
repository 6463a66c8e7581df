"""Reads {"schema": ..., "samples": [...]} on standard input; checks the schema with
jsonschema's Draft 2020-12 validator and prints {"compiled": true, "verdicts": [...]}
or {"compiled": false, "error": "..."}."""
import json
import sys

from jsonschema import Draft202012Validator
from jsonschema.exceptions import SchemaError

data = json.loads(sys.stdin.read())
try:
    Draft202012Validator.check_schema(data["schema"])
except SchemaError as error:
    print(json.dumps({"compiled": False, "error": error.message}))
    sys.exit(0)
validator = Draft202012Validator(data["schema"])
print(json.dumps({"compiled": True, "verdicts": [validator.is_valid(s) for s in data["samples"]]}))
