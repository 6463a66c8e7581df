#!/usr/bin/env python3
# A loopback model service for the real agent programs: Anthropic messages,
# OpenAI-style chat completions and the Responses stream, and model lists.
# Every answer is the JSON object {"ok": true} as text (or as the input of the
# structured-output tool a request offers). Each request is logged as one JSON line.
# Usage: peer_standin.py LOG_FILE; prints the port it listens on, then serves
# until its standard input closes.
import json
import sys
import threading
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ANSWER = {"ok": True}
MODELS = ["standin-model"]
log_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def record(self, body):
        entry = {"method": self.command, "path": self.path,
                 "authorization": self.headers.get("authorization", ""),
                 "x-api-key": self.headers.get("x-api-key", ""), "body": body}
        with log_lock, open(sys.argv[1], "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def send_json(self, status, value):
        data = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("content-type", "application/json")
        self.send_header("content-length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_events(self, events, done=False):
        self.send_response(200)
        self.send_header("content-type", "text/event-stream")
        self.send_header("cache-control", "no-cache")
        self.send_header("connection", "close")
        self.end_headers()
        for name, value in events:
            prefix = f"event: {name}\n" if name else ""
            self.wfile.write(f"{prefix}data: {json.dumps(value)}\n\n".encode())
        if done:
            self.wfile.write(b"data: [DONE]\n\n")
        self.wfile.flush()
        self.close_connection = True

    def do_GET(self):
        self.record(None)
        if self.path.split("?")[0].rstrip("/").endswith("/models"):
            self.send_json(200, {"object": "list", "data": [
                {"id": m, "object": "model", "created": 0, "owned_by": "standin",
                 "type": "model", "display_name": m} for m in MODELS]})
        else:
            self.send_json(404, {"error": {"message": "not here", "type": "not_found"}})

    def do_POST(self):
        length = int(self.headers.get("content-length", "0"))
        raw = self.rfile.read(length) if length else b""
        try:
            body = json.loads(raw or b"{}")
        except ValueError:
            body = {"unreadable": raw.decode("utf-8", "replace")}
        self.record(body)
        path = self.path.split("?")[0]
        if path.endswith("/messages/count_tokens"):
            self.send_json(200, {"input_tokens": 10})
        elif path.endswith("/messages"):
            self.answer_messages(body)
        elif path.endswith("/responses"):
            self.answer_responses(body)
        elif path.endswith("/chat/completions"):
            self.answer_chat(body)
        else:
            self.send_json(404, {"error": {"message": "not here", "type": "not_found"}})

    def answer_messages(self, body):
        # The answer goes into the structured-output tool when one is offered,
        # once: after the tool's result comes a closing text.
        tools = [t["name"] for t in body.get("tools") or [] if "StructuredOutput" in t.get("name", "")]
        last = (body.get("messages") or [{}])[-1].get("content")
        answered = isinstance(last, list) and any(part.get("type") == "tool_result" for part in last)
        text = "Done." if answered else json.dumps(ANSWER)
        block = ({"type": "tool_use", "id": "toolu_" + uuid.uuid4().hex[:20], "name": tools[0], "input": {}}
                 if tools and not answered else {"type": "text", "text": ""})
        message = {"id": "msg_" + uuid.uuid4().hex[:20], "type": "message", "role": "assistant",
                   "model": body.get("model", MODELS[0]), "content": [], "stop_reason": None,
                   "stop_sequence": None, "usage": {"input_tokens": 12, "output_tokens": 1}}
        stop = "tool_use" if block["type"] == "tool_use" else "end_turn"
        if not body.get("stream"):
            block = dict(block, input=ANSWER) if block["type"] == "tool_use" else dict(block, text=text)
            self.send_json(200, dict(message, content=[block], stop_reason=stop,
                                     usage={"input_tokens": 12, "output_tokens": 5}))
            return
        delta = ({"type": "input_json_delta", "partial_json": text} if block["type"] == "tool_use"
                 else {"type": "text_delta", "text": text})
        self.send_events([
            ("message_start", {"type": "message_start", "message": message}),
            ("content_block_start", {"type": "content_block_start", "index": 0, "content_block": block}),
            ("content_block_delta", {"type": "content_block_delta", "index": 0, "delta": delta}),
            ("content_block_stop", {"type": "content_block_stop", "index": 0}),
            ("message_delta", {"type": "message_delta", "delta": {"stop_reason": stop, "stop_sequence": None},
                               "usage": {"output_tokens": 5}}),
            ("message_stop", {"type": "message_stop"}),
        ])

    def answer_responses(self, body):
        text = json.dumps(ANSWER)
        response_id = "resp_" + uuid.uuid4().hex[:20]
        item = {"type": "message", "id": "msg_" + uuid.uuid4().hex[:20], "role": "assistant", "status": "completed",
                "content": [{"type": "output_text", "text": text, "annotations": []}]}
        base = {"id": response_id, "object": "response", "model": body.get("model", MODELS[0]), "output": []}
        usage = {"input_tokens": 21, "input_tokens_details": {"cached_tokens": 0}, "output_tokens": 6,
                 "output_tokens_details": {"reasoning_tokens": 0}, "total_tokens": 27}
        self.send_events([
            ("response.created", {"type": "response.created", "response": dict(base, status="in_progress")}),
            ("response.output_item.added", {"type": "response.output_item.added", "output_index": 0,
                                            "item": dict(item, status="in_progress", content=[])}),
            ("response.output_text.delta", {"type": "response.output_text.delta", "item_id": item["id"],
                                            "output_index": 0, "content_index": 0, "delta": text}),
            ("response.output_item.done", {"type": "response.output_item.done", "output_index": 0, "item": item}),
            ("response.completed", {"type": "response.completed",
                                    "response": dict(base, status="completed", output=[item], usage=usage)}),
        ])

    def answer_chat(self, body):
        text = json.dumps(ANSWER)
        base = {"id": "chatcmpl-" + uuid.uuid4().hex[:20], "created": 0, "model": body.get("model", MODELS[0])}
        usage = {"prompt_tokens": 30, "completion_tokens": 7, "total_tokens": 37}
        if not body.get("stream"):
            self.send_json(200, dict(base, object="chat.completion", usage=usage, choices=[
                {"index": 0, "finish_reason": "stop", "message": {"role": "assistant", "content": text}}]))
            return
        chunk = dict(base, object="chat.completion.chunk")
        self.send_events([
            (None, dict(chunk, choices=[{"index": 0, "delta": {"role": "assistant", "content": ""},
                                         "finish_reason": None}])),
            (None, dict(chunk, choices=[{"index": 0, "delta": {"content": text}, "finish_reason": None}])),
            (None, dict(chunk, choices=[{"index": 0, "delta": {}, "finish_reason": "stop"}])),
            (None, dict(chunk, choices=[], usage=usage)),
        ], done=True)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    server.shutdown()


main()
